/*
 * Gives the request classes their base addresses and a common song list parser. An address is a
 * base, chosen by configuration key, with the query added. The derived classes hide the static
 * methods here rather than override them, so the class named in a call decides which one runs.
 */
#include "catalogue/NetListProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/CatalogueSong.h"

#include <QUrl>

namespace {

// Without a configured value the CDN and origin lookups end at the same built-in address.
QString configuredOr(const QString& configured, const QString& defaultPath)
{
    return configured.isEmpty() ? CatalogueConfig::defaultAddress(defaultPath) : configured;
}

} // namespace

QString NetListProtocol::cdnBaseURL(const QString& key, const QString& defaultPath)
{
    return configuredOr(CatalogueConfig::configValue(key), defaultPath);
}

QString NetListProtocol::originBaseURL(const QString& key, const QString& defaultPath)
{
    return configuredOr(CatalogueConfig::configSrc(key), defaultPath);
}

QString NetListProtocol::address(bool cdn, const QString& key, const QString& defaultPath, const QString& query)
{
    return (cdn ? cdnBaseURL(key, defaultPath) : originBaseURL(key, defaultPath)) + query;
}

QString NetListProtocol::netListURL() { return cdnBaseURL("musiclib", kLibraryPath); }

QString NetListProtocol::rankingURL() { return cdnBaseURL("songlist", kSongListPath); }

QString NetListProtocol::singerURL() { return cdnBaseURL("singerlib", kSingerPath); }

QString NetListProtocol::userRightServerIps()
{
    const QString configured = CatalogueConfig::configValue("privilegeserver");
    if (!configured.isEmpty())
        return configured;
    const QUrl host(CatalogueConfig::serviceHost());
    return host.host() + u':' + QString::number(kUserRightPort);
}

QString NetListProtocol::requestURL(int, int) { return {}; }

std::unique_ptr<SongResponseInfo> NetListProtocol::TokenData(const QByteArray& body) { return TokenSongData(body); }

std::unique_ptr<SongResponseInfo> NetListProtocol::TokenSongData(const QByteArray& body)
{
    QJsonObject json;
    auto reply = ResponseInfo::begin<SongResponseInfo>(body, json);
    if (!reply)
        return nullptr;
    reply->recordCount = qint32(CatalogueJson::intValue(json, "recordcount"));
    // An entry that is not an object is read as an empty one, so the list keeps one song per
    // entry.
    for (const QJsonValue& v : CatalogueJson::array(json, "data"))
        reply->songs.append(CatalogueSong::fromListObject(v.toObject()).toSongInfo());
    return reply;
}
