/*
 * Turns a download, play or MV record into a signed log entry and posts it to the address for its
 * kind. The common client and account fields are laid down first, the record's own fields go over
 * them, and the signature is computed from the merged result. The JSON text is then sent as one
 * form field, synchronously and one post at a time. The write methods drop the reply, so a failed
 * post leaves only a log line.
 */
#include "statistic/AccountRecordModel.h"

#include "foundation/NSStringMD5.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/MXCommonTools.h"
#include "settings/HttpRequest.h"
#include "statistic/PlayMVRecord.h"
#include "statistic/StatisticConfig.h"
#include "foundation/StatisticInfo.h"
#include "statistic/StatisticLog.h"
#include "statistic/StatisticUser.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A field the entry lacks is signed as the text "(null)", not as nothing; a record without a
// "hash" still contributes those six characters.
QString textForm(const QVariant& value) { return value.isValid() ? value.toString() : QStringLiteral("(null)"); }

} // namespace

// "ct" is the time of this call, so it tells when the entry was built, not when the post got
// through. "net" is 2 only for the network type "2"; every other type gives 3.
QVariantMap AccountRecordModel::initParamsDictionary()
{
    const StatisticUser user = StatisticUser::current();
    return {
        {QStringLiteral("pid"), 2},
        {QStringLiteral("vt"), user.vipType},
        {QStringLiteral("kid"), user.userIdNumber()},
        {QStringLiteral("ct"), MXCommonTools::curDateTime()},
        {QStringLiteral("cid"), StatisticInfo::channelFlag()},
        {QStringLiteral("mid"), StatisticInfo::udid()},
        {QStringLiteral("ver"), StatisticInfo::appVersion()},
        {QStringLiteral("nb"), 0},
        {QStringLiteral("net"), StatisticInfo::networkType() == QLatin1String("2") ? 2 : 3},
    };
}

QString AccountRecordModel::entryText(const QVariantMap& properties)
{
    QVariantMap entry = initParamsDictionary();
    // insert() replaces an existing key, so a record that brings its own "ct" or "pid" overrides
    // the common value, in the signature as well.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        entry.insert(it.key(), it.value());
    // The order of the parts is fixed and nothing separates them: pid 2, kid 15, hash "ab" and ct
    // "T" give "215abT" followed by the salt. Only these four fields are covered by the signature.
    const QString signed_ = textForm(entry.value(QStringLiteral("pid"))) + textForm(entry.value(QStringLiteral("kid")))
        + textForm(entry.value(QStringLiteral("hash"))) + textForm(entry.value(QStringLiteral("ct")))
        + StatisticConfig::playLogSignSalt();
    // Added last, after the signed text is made, so the signature is not part of its own input.
    entry.insert(QStringLiteral("k"), MXCommonTools::stringToMd5String(signed_));
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(entry)).toJson(QJsonDocument::Compact);
    // The writer doubles the backslash of each "\u" escape the records hold; the server reads
    // them as the characters they stand for.
    return QString::fromUtf8(json).replace(QLatin1String("\\\\"), QLatin1String("\\"));
}

QByteArray AccountRecordModel::doPostWithUrl(const QString& url, const QString& jsonText)
{
    // Held for the whole request, so a caller may wait out the posts ahead of it, each up to the
    // timeout, before its own begins.
    std::lock_guard lock(m_lock);
    auto request = HttpRequest::create(url);
    request->setRequestMethod(QStringLiteral("POST"));
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    // The JSON is encoded before it joins the form, since a bare "&" in a song title would end the
    // "data" field early.
    request->setPostBody((QStringLiteral("data=") + OAURLEncodingAdditions::utf8Encoding(jsonText)).toUtf8());
    request->SetMXUserAgent(QStringLiteral("Statistics"));
    request->setTimeOutSeconds(kTimeOutSeconds);
    request->startSynchronous();
    if (request->failed()) {
        qCInfo(lcStatistic) << "log entry not delivered:" << request->errorText();
        return {};
    }
    return request->responseData();
}

void AccountRecordModel::writeDownloadRecord(const DownLoadMusicRecord& record)
{
    // The entry is built as an argument, before doPostWithUrl() takes the lock, so a waiting post
    // is already signed and dated.
    doPostWithUrl(StatisticConfig::url(QLatin1String(StatisticConfig::kDownloadLogPath)), entryText(record.properties()));
}

void AccountRecordModel::writePlayMusicRecord(const PlayMusicRecord& record)
{
    if (record.stream == 1)
        return;
    doPostWithUrl(StatisticConfig::url(QLatin1String(StatisticConfig::kPlayLogPath)), entryText(record.properties()));
}

void AccountRecordModel::writePlayMVRecord(const PlayMVRecord& record)
{
    doPostWithUrl(StatisticConfig::url(QLatin1String(StatisticConfig::kMvLogPath)), entryText(record.properties()));
}
