/*
 * Builds the search addresses for songs, videos, albums and special lists, and turns the replies
 * into records. Two reply shapes are handled: the combined search keeps its rows and counts at the
 * top level, while the newer interface nests "total" and "info" under "data". The newer video,
 * album and special list replies share one template, which is given the target list and a function
 * that converts a single item. Unlike the builders of KeySearchProtocol, none of these addresses
 * adds the keyword to the search history.
 */
#include "catalogue/KeySearchSingerProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueSong.h"
#include "catalogue/KeySearchProtocol.h"
#include "foundation/OAURLEncodingAdditions.h"

namespace {

using J = CatalogueJson;

QString encodedKeyword(const QString& keyword) { return OAURLEncodingAdditions::utf8Encoding(keyword); }

QString combinedURL(bool cdn, int page, int pageSize, const QString& keyword)
{
    // Only the base address depends on cdn; the query is the same for both. All values go into one
    // arg call, so an escape in the keyword such as "%2C" is not mistaken for placeholder %2, as
    // it could be with chained calls.
    return KeySearchProtocol::searchURL(cdn)
        + QStringLiteral("?cmd=304&keyword=%1&pagesize=%2&page=%3")
              .arg(encodedKeyword(keyword), QString::number(pageSize), QString::number(page));
}

// The newer interface lives on fixed paths of the service host (CDN and origin alike here).
QString newerURL(const char* path, int page, int pageSize, const QString& keyword)
{
    return CatalogueConfig::defaultAddress(path)
        + QStringLiteral("?keyword=%1&page=%2&pagesize=%3")
              .arg(encodedKeyword(keyword), QString::number(page), QString::number(pageSize));
}

// The paged song address with the caller's type appended as showtype. Both typed overloads of the
// public interface end here, so they return the same address.
QString songURL(int page, int pageSize, const QString& keyword, int type)
{
    return newerURL("/api/v3/search/song", page, pageSize, keyword) + QStringLiteral("&showtype=")
        + QString::number(type);
}

// The "info" items under "data", and "total" as the record count.
template <class R, class Item>
std::unique_ptr<R> infoItems(const QByteArray& body, QList<std::shared_ptr<Item>> R::*list,
                             std::shared_ptr<Item> (*make)(const QJsonObject&))
{
    // R is the reply type, list the member of R to fill and make the converter for one element. A
    // new kind of search needs only a record with recordCount and a list, plus a converter.
    QJsonObject json;
    auto reply = ResponseInfo::begin<R>(body, json);
    if (!reply)
        return nullptr;
    const QJsonObject data = J::object(json, "data");
    // The total covers the whole search, not this page: a reply with total 57 and 20 items gives
    // recordCount 57 and a list of 20. Paging has to use recordCount, not the list size.
    reply->recordCount = qint32(J::intValue(data, "total"));
    // Each element yields one entry in reply order. One that is not an object converts to an empty
    // object and still takes its place in the list.
    for (const QJsonValue& v : J::array(data, "info"))
        ((*reply).*list).append(make(v.toObject()));
    return reply;
}

// The found videos, albums and special lists all take their picture address through this helper,
// so a change to the size handling reaches the three together.
QString sizedImage(const QJsonObject& o) { return J::withImageSize(J::text(o, "imgurl"), Qt::CaseSensitive); }

std::shared_ptr<MVList> foundMVFromJson(const QJsonObject& o)
{
    auto item = std::make_shared<MVList>();
    item->filename = J::text(o, "filename");
    item->hash = J::text(o, "hash");
    item->track = qint32(J::intValue(o, "track"));
    item->type = qint32(J::intValue(o, "type"));
    item->imgurl = sizedImage(o);
    item->isnew = J::boolValue(o, "isnew");
    item->singer = J::text(o, "singername");
    return item;
}

// The album's text comes from "intro", as it does for special lists, and not from a "description"
// key as in the collections of GreatestItem.
std::shared_ptr<AlbumItem> albumFromJson(const QJsonObject& o)
{
    auto item = std::make_shared<AlbumItem>();
    item->albumID = qint32(J::intValue(o, "albumid"));
    item->albumName = J::text(o, "albumname");
    item->singerName = J::text(o, "singername");
    item->publishTime = J::text(o, "publishtime");
    item->albumImgURL = sizedImage(o);
    item->description = J::text(o, "intro");
    return item;
}

std::shared_ptr<RecommendUnitInfo> specialFromJson(const QJsonObject& o)
{
    auto item = std::make_shared<RecommendUnitInfo>();
    item->cid = qint32(J::intValue(o, "specialid"));
    item->cname = J::text(o, "specialname");
    item->singer = J::text(o, "singername");
    item->publishtime = J::text(o, "publishtime");
    item->imgurl = sizedImage(o);
    item->description = J::text(o, "intro");
    return item;
}

} // namespace

QString KeySearchSingerProtocol::requestURL(int page, int pageSize, const QString& keyword)
{
    return combinedURL(true, page, pageSize, keyword);
}

QString KeySearchSingerProtocol::requestURLWithoutCDN(int page, int pageSize, const QString& keyword)
{
    // Here the choice matters, since the flag reaches searchURL. The WithoutCDN variants for typed
    // songs, videos, albums and special lists give the same address as their plain counterparts.
    return combinedURL(false, page, pageSize, keyword);
}

QString KeySearchSingerProtocol::requestURL(int page, int pageSize, const QString& keyword, int type)
{
    return songURL(page, pageSize, keyword, type);
}

QString KeySearchSingerProtocol::requestURLWithoutCDN(int page, int pageSize, const QString& keyword, int type)
{
    return songURL(page, pageSize, keyword, type);
}

QString KeySearchSingerProtocol::requestMVURL(int page, int pageSize, const QString& keyword)
{
    return newerURL("/api/v3/search/mv", page, pageSize, keyword);
}

QString KeySearchSingerProtocol::requestMVURLWithoutCDN(int page, int pageSize, const QString& keyword)
{
    return requestMVURL(page, pageSize, keyword);
}

QString KeySearchSingerProtocol::requestAlbumURL(int page, int pageSize, const QString& keyword)
{
    return newerURL("/api/v3/search/album", page, pageSize, keyword);
}

QString KeySearchSingerProtocol::requestAlbumURLWithoutCDN(int page, int pageSize, const QString& keyword)
{
    return requestAlbumURL(page, pageSize, keyword);
}

QString KeySearchSingerProtocol::requestRecommendURL(int page, int pageSize, const QString& keyword)
{
    return newerURL("/api/v3/search/special", page, pageSize, keyword);
}

QString KeySearchSingerProtocol::requestRecommendURLWithoutCDN(int page, int pageSize, const QString& keyword)
{
    return requestRecommendURL(page, pageSize, keyword);
}

std::unique_ptr<KeySearchSingerInfo> KeySearchSingerProtocol::TokenData(const QByteArray& body)
{
    return TokenIPadData(body);
}

std::unique_ptr<KeySearchSingerInfo> KeySearchSingerProtocol::TokenIPadData(const QByteArray& body)
{
    QJsonObject json;
    auto reply = ResponseInfo::begin<KeySearchSingerInfo>(body, json);
    if (!reply)
        return nullptr;
    // The singer row is optional. The emptiness test has to come before first(), which must not be
    // called on an empty array; without a row, singerID, singerName and the row's counts keep
    // their defaults.
    const QJsonArray singerRows = J::array(json, "singerdata");
    if (!singerRows.isEmpty()) {
        // Only the first row is used, even when the service sends several.
        const QJsonObject row = singerRows.first().toObject();
        reply->singerID = qint32(J::intValue(row, "singerid"));
        reply->albumcount = qint32(J::intValue(row, "albumcount"));
        reply->songcount = qint32(J::intValue(row, "songcount"));
        reply->singerName = J::text(row, "singer");
    }
    // The same key has two meanings: in the row it counts the singer's songs, at the top level the
    // songs found. With 120 in the row and 450 outside, songcount is 120 and recordCount 450.
    reply->recordCount = qint32(J::intValue(json, "songcount"));
    reply->mvCount = qint32(J::intValue(json, "mvcount"));
    // Songs pass through CatalogueSong, which reads the search form of a song and converts it to
    // the library's own type.
    for (const QJsonValue& v : J::array(json, "songdata"))
        reply->songs.append(CatalogueSong::fromSearchObject(v.toObject()).toSongInfo());
    return reply;
}

std::unique_ptr<KeySearchMVInfo> KeySearchSingerProtocol::TokenMVData(const QByteArray& body)
{
    // The template arguments are deduced from the member pointer and the converter, which must
    // agree on the item type or the call does not compile.
    return infoItems(body, &KeySearchMVInfo::mvs, &foundMVFromJson);
}

std::unique_ptr<KeySearchAlbumInfo> KeySearchSingerProtocol::TokenAlbumData(const QByteArray& body)
{
    return infoItems(body, &KeySearchAlbumInfo::albums, &albumFromJson);
}

std::unique_ptr<KeySearchRecommendInfo> KeySearchSingerProtocol::TokenRecommendData(const QByteArray& body)
{
    return infoItems(body, &KeySearchRecommendInfo::recommends, &specialFromJson);
}
