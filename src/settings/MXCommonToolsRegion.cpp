/*
 * Finds out whether the device is in the service's home region, and answers related questions from
 * the carrier codes. isChinaUser asks one address, then a backup, and falls back to the answer
 * kept by ConfigProtocol when neither settles it. The requests are synchronous, so the calling
 * thread is blocked until they end.
 */
#include "foundation/MXCommonTools.h"

#include "foundation/JsonReply.h"
#include "foundation/OAURLEncodingAdditions.h"

#include "foundation/StatisticInfo.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpRequest.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"

#include <QJsonObject>

int MXCommonTools::isChinaUser()
{
    const CdnTable table = CdnProtocol::cndprotocol()->allUrlDict();
    const CdnInfo entry = table.value(QStringLiteral("chinaip"));
    // An address from the CDN table takes precedence over the built-in one.
    const QString url = entry.var.isEmpty() ? ServiceHost::url(QStringLiteral("/check/isCn")) : entry.var;
    int answer = isChinaUserHttpRequest(url);
    // A backup that is the address just asked would only ask the same question again.
    const QString backup = entry.cdnDict.value(QStringLiteral("backup"));
    // A missing backup needs no check here: an empty address comes back as Unknown without a
    // request.
    if (answer == MXConfigure::Unknown && backup != url)
        answer = isChinaUserHttpRequest(backup);
    if (answer == MXConfigure::Unknown)
        return ConfigProtocol::getChinaIp();
    // Only Inside or Outside gets this far, so a failed question never overwrites the kept answer.
    ConfigProtocol::saveChinaIp(answer);
    return answer;
}

int MXCommonTools::isChinaUserHttpRequest(const QString& baseUrl)
{
    if (baseUrl.isEmpty())
        return MXConfigure::Unknown;
    QString mcc = ConfigProtocol::carrierCountryCode();
    // Both values are sent as an empty mcc.
    if (mcc == QLatin1String("null") || mcc == QLatin1String("65535"))
        mcc.clear();
    const auto q = OAURLEncodingAdditions::utf8Encoding;
    // One arg call fills all the places in a single pass. Chained calls would take an escape such
    // as "%2F" in an encoded value for a place marker.
    const QString url = QStringLiteral("%1?&cmd=508&plat=%2&version=%3&mcc=%4")
                            .arg(baseUrl, q(StatisticInfo::urlplat()), q(StatisticInfo::appVersion()), q(mcc));

    auto request = HttpRequest::create(url);
    request->setIsNeedCheckIP(false);
    // The start's statistics wait for the question, and the first checks for a while: a reply that
    // drips ends at the time-out as well.
    const int timeOut = CdnProtocol::cndprotocol()->TimeOutDate();
    request->setTimeOutSeconds(timeOut);
    request->setWholeExchangeSeconds(timeOut);
    request->SetMXUserAgent(QStringLiteral("CheckChinaUser"));
    request->setMaxResponseBytes(JsonReply::kSmall.bytes);
    request->startSynchronous();
    if (request->failed())
        return MXConfigure::Unknown;
    const QJsonObject reply =
        JsonReply::readObject(request->responseData(), JsonReply::kSmall, "region reply").value_or(QJsonObject());
    // Going through QVariant accepts the status as the number 1 or the text "1"; the flag below is
    // read the same way. An unreadable reply is an empty object here and counts as Unknown.
    if (reply.isEmpty() || reply.value(QStringLiteral("status")).toVariant().toInt() != 1)
        return MXConfigure::Unknown;
    const QString flag = reply.value(QStringLiteral("flag")).toVariant().toString();
    if (flag == QLatin1String("1"))
        return MXConfigure::Inside;
    if (flag == QLatin1String("0"))
        return MXConfigure::Outside;
    return MXConfigure::Unknown;
}

bool MXCommonTools::checkChinaUnicom()
{
    const QString mnc = ConfigProtocol::carrierNetworkCode();
    // The codes are compared as text, so the leading zero matters: "1" does not match.
    return mnc == QLatin1String("01") || mnc == QLatin1String("06");
}

bool MXCommonTools::isChinaFromMobile()
{
    const QString mcc = ConfigProtocol::carrierCountryCode();
    return mcc == QLatin1String("460") || mcc == QLatin1String("461");
}

bool MXCommonTools::isUnicomPorxy()
{
    // The kept state is read only when connected and without local Wi-Fi.
    return ServiceEnvironment::instance()->isNetConnected() && !isWideNetWorkd()
        && ConfigProtocol::getUnicomState() != 0;
}
