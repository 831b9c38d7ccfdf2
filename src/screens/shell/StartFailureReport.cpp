/*
 * Reports a failed start to the server with one blocking request. send() takes its address from
 * requestUrl(), which collects the user id, network type, app version and hashed device id and
 * adds the MD5 of signingText() over them. The signed text and the query have to carry the same
 * values, so a change to one needs the matching change in the other.
 */
#include "screens/shell/StartFailureReport.h"

#include "foundation/NSStringMD5.h"
#include "foundation/StatisticInfo.h"
#include "screens/shell/ShellLog.h"
#include "settings/CipherKeys.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpRequest.h"
#include "settings/ServiceHost.h"

QString StartFailureReport::signingText(const QString& networkType, int appVersion, int userId,
                                        const QString& deviceCode)
{
    // The arg calls bind to the literal alone, before the concatenation, so a percent sign in the
    // key is not taken for a placeholder.
    return QString::fromUtf8(CipherKeys::value(QStringLiteral("MonitorSignKey")))
        + QStringLiteral("%1%2%3%4%5%6%7%8")
              .arg(kEventType)
              .arg(0)
              .arg(0)
              .arg(1)
              .arg(networkType)
              .arg(appVersion)
              .arg(userId)
              .arg(deviceCode);
}

QString StartFailureReport::requestUrl()
{
    const QString storedId = ConfigProtocol::getUserId();
    // An id that is missing or not a number is reported as 0.
    const int userId = storedId.isEmpty() ? 0 : storedId.toInt();
    const QString net = StatisticInfo::networkType();
    const int version = StatisticInfo::appVersion().toInt();
    const QString device = NSStringMD5::md5Decimal(StatisticInfo::udid());
    const QString md5 = NSStringMD5::md5(signingText(net, version, userId, device));
    return ServiceHost::url(QString::fromLatin1(kPath))
        + QStringLiteral("?ver=%1&md5=%2&state=0&imei=%3&uid=%4&type=%5&net=%6&os=1&para=0")
              .arg(version)
              .arg(md5, device)
              .arg(userId)
              .arg(kEventType)
              .arg(net);
}

void StartFailureReport::send()
{
    const auto request = HttpRequest::create(requestUrl());
    // startSynchronous holds up the caller, so the wait for a silent server is limited to five
    // seconds.
    request->setTimeOutSeconds(5);
    request->setIsNeedCheckIP(false); // a plain connection, as a dying process makes it
    request->startSynchronous();
    // A failure is only logged; the report is not sent again.
    if (request->failed())
        qCInfo(lcShell) << "Start-failure report not sent:" << request->errorText();
}
