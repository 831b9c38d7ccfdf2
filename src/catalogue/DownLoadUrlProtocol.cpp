/*
 * Asks the song tracker where a file can be fetched and hands back its JSON reply as a map. The
 * public lookups choose a command number and a hash, build a signed address and pass it to one
 * blocking fetch. They differ in the status test laid over the result: some demand 1, others
 * refuse the text "0". A failed request, an unreadable body and a refused status all end as
 * nullopt, so a caller cannot tell them apart.
 */
#include "catalogue/DownLoadUrlProtocol.h"

#include "foundation/CodePage.h"
#include "foundation/NSStringMD5.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/StringTool.h"
#include "library/SongInfo.h"
#include "library/SongURLServices.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpRequest.h"
#include "settings/ServiceHost.h"

#include <QJsonObject>

namespace {

bool statusIsOne(const QVariantMap& reply)
{
    bool ok = false;
    // Going through text lets the number 1 and the text " 1 " both pass; a missing status becomes
    // empty text, fails the conversion and does not.
    return reply.value(QStringLiteral("status")).toString().trimmed().toInt(&ok) == 1 && ok;
}

bool statusIsTextZero(const QVariantMap& reply)
{
    const QVariant status = reply.value(QStringLiteral("status"));
    // The type is part of the test: a status sent as the number 0, or not sent at all, is not a
    // refusal.
    return status.typeId() == QMetaType::QString && status.toString() == QLatin1String("0");
}

std::optional<QVariantMap> onlyWhenStatusOne(std::optional<QVariantMap> reply)
{
    if (reply && !statusIsOne(*reply))
        return std::nullopt;
    return reply;
}

std::optional<QVariantMap> unlessStatusTextZero(std::optional<QVariantMap> reply)
{
    if (reply && statusIsTextZero(*reply))
        return std::nullopt;
    return reply;
}

QString baseURL()
{
    const auto cdn = CdnProtocol::cndprotocol();
    if (cdn->CDNConfigPath()) {
        // The configured value replaces the whole base, and requestURL puts "?cmd=" straight after
        // it, so it must not carry a query of its own.
        const QString configured = cdn->getValueForKey(QStringLiteral("songurl"));
        if (!configured.isEmpty())
            return configured;
    }
    return ServiceHost::url(QStringLiteral("/i/"));
}

} // namespace

QString DownLoadUrlProtocol::keyForHash(const QString& hash)
{
    // The key is made from the hash as given, while the address carries it percent-encoded;
    // signing the encoded form would give another key whenever the two differ.
    return NSStringMD5::md5(hash + ConfigProtocol::secretText(QLatin1String(kSaltKey), QLatin1String(kBuiltInSalt)));
}

QString DownLoadUrlProtocol::requestURL(int cmd, const QString& hash)
{
    // One arg() call: a configured base may hold "%" escapes that a later arg() would fill.
    return QStringLiteral("%1?cmd=%2&pid=3&authType=1&hash=%3&key=%4&uid=")
        .arg(baseURL(), QString::number(cmd), OAURLEncodingAdditions::utf8Encoding(hash), keyForHash(hash));
}

std::optional<QVariantMap> DownLoadUrlProtocol::fetch(const QString& url, bool withUserAgent)
{
    HttpRequest::Ptr request = HttpRequest::create(url);
    request->setIsNeedCheckIP(false);
    request->setTimeOutSeconds(kTimeOutSeconds);
    request->setMaxResponseBytes(kMaxReplyBytes);
    // The play road waits for the song's address before anything else: no hand-over.
    request->setRunsOnCallingThread(true);
    if (withUserAgent)
        request->addRequestHeader("User-Agent", HttpRequest::defaultUserAgentString().toUtf8());
    request->startSynchronous();
    const QByteArray body = request->responseData();
    if (request->failed() || body.isEmpty())
        return std::nullopt;
    // The body is read as GB18030 and the JSON reader is fed UTF-8. A two-byte character can
    // become three bytes on the way, which is where the factor 3 / 2 in the bound comes from.
    const std::optional<QString> text = CodePage::decode(body, CodePage::kGb18030);
    if (!text)
        return std::nullopt;
    // The text read again as UTF-8 takes up to half as much again as the bytes received.
    constexpr JsonReply::Bounds kReadBounds{kMaxReplyBytes * 3 / 2, JsonReply::kSmall.values,
                                            JsonReply::kSmall.characters};
    const std::optional<QJsonObject> reply = JsonReply::readObject(text->toUtf8(), kReadBounds, "song address reply");
    if (!reply)
        return std::nullopt;
    return reply->toVariantMap();
}

std::optional<QVariantMap> DownLoadUrlProtocol::tryListenSongInfo(const SongInfo& song)
{
    return tryListenSongInfo(song, ConfigProtocol::getUserTryListenQuality());
}

std::optional<QVariantMap> DownLoadUrlProtocol::tryListenSongInfo(const SongInfo& song, int quality)
{
    // Quality 3 asks command 4 for the superMp3Hash, or for the plain hash when the song has none.
    // Quality 2 asks command 4 for the plain hash, and any other value command 3.
    QString hash = song.strFileHash();
    int cmd = 3;
    switch (quality) {
    case 3:
        cmd = 4;
        if (!StringTool::isEmptyStr(song.superMp3Hash()))
            hash = song.superMp3Hash();
        break;
    case 2: cmd = 4; break;
    default: break;
    }
    return onlyWhenStatusOne(fetch(requestURL(cmd, hash), true));
}

std::optional<QVariantMap> DownLoadUrlProtocol::downloadSongInfo(const QString& hash, bool isMp3)
{
    return unlessStatusTextZero(fetch(requestURL(isMp3 ? 4 : 3, hash), true));
}

std::optional<QVariantMap> DownLoadUrlProtocol::downloadSongInfoForListen(const QString& hash, bool isMp3,
                                                                          unsigned maxListenQuality)
{
    int cmd = 3;
    if (isMp3)
        cmd = maxListenQuality == 1 ? 13 : 4;
    std::optional<QVariantMap> reply = fetch(requestURL(cmd, hash), true);
    // The status that decides is the first reply's, read before any second request.
    const bool accepted = reply && statusIsOne(*reply);
    // Command 13 may answer with status 1 but no "url"; the reply to command 4 then takes its
    // place. If that second request fails, the result is nullopt although the first was accepted.
    if (cmd == 13 && (!reply || reply->value(QStringLiteral("url")).toString().isEmpty()))
        reply = fetch(requestURL(4, hash), true);
    if (!accepted)
        return std::nullopt;
    return reply;
}

std::optional<QVariantMap> DownLoadUrlProtocol::reDownUrl(const QString& hash)
{
    // Built on the service host directly, so a configured "songurl" has no effect here, and sent
    // without the User-Agent header the other lookups add.
    const QString url = ServiceHost::url(QStringLiteral("/i/?cmd=3&pid=3&hash=%1&key=%2&uid=")
                                             .arg(OAURLEncodingAdditions::utf8Encoding(hash), keyForHash(hash)));
    return unlessStatusTextZero(fetch(url, false));
}

void DownLoadUrlProtocol::installSongURLServices()
{
    // Starting from the current set keeps the services not touched here. The two address lookups
    // are replaced outright, but the quality readers are filled in just where none is set, so one
    // installed earlier stays.
    SongURLServices services = SongURLServices::current();
    services.tryListenSongInfo = [](const SongInfo& song, int quality) { return tryListenSongInfo(song, quality); };
    services.downloadSongInfo = [](const QString& hash, bool isMp3) { return downloadSongInfo(hash, isMp3); };
    if (!services.userTryListenQuality)
        services.userTryListenQuality = [] { return ConfigProtocol::getUserTryListenQuality(); };
    if (!services.downloadSongQuality)
        services.downloadSongQuality = [] { return ConfigProtocol::downloadSongQuality(); };
    SongURLServices::install(services);
}
