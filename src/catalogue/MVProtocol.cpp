/*
 * Builds the addresses of the video services, reads their replies and makes two blocking network
 * reads. Tracker and thumbnail addresses carry a key, the MD5 of hash and salt, with a different
 * salt for each service. A playback lookup goes from hash to signed address, to the reply, to the
 * variant chosen; when a parsed reply has no variant, the library's entries for that hash are
 * deleted. The thumbnail path is similar, but ends in the image cache.
 */
#include "catalogue/MVProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/NetListProtocol.h"
#include "catalogue/PlainURLReader.h"
#include "catalogue/ResponseInfo.h"
#include "foundation/NSStringMD5.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/PictureDecoder.h"
#include "foundation/fileengine.h"
#include "library/MVManager.h"

namespace {

using J = CatalogueJson;

QString trackerSalt()
{
    return CatalogueConfig::setting(CatalogueConfig::kMvTrackerSaltKey, CatalogueConfig::kMvTrackerSaltDefault);
}

QString userServiceSalt()
{
    return CatalogueConfig::setting(CatalogueConfig::kUserServiceSaltKey, CatalogueConfig::kUserServiceSaltDefault);
}

// The command and the hash text are all that differ between the single and the array request. The
// key is computed from the unescaped hash, so escaping it earlier would change the signature.
QString trackerURL(const char* cmd, const QString& hash)
{
    return MVProtocol::TrackerMvUrl()
        + QStringLiteral("cmd=%1&hash=%2&key=%3&pid=3&ext=mp4")
              .arg(QLatin1String(cmd), OAURLEncodingAdditions::utf8Encoding(hash),
                   MVProtocol::key(hash, trackerSalt()));
}

std::shared_ptr<MVList> listItemFromJson(const QJsonObject& o)
{
    auto item = std::make_shared<MVList>();
    item->imgurl = J::text(o, "imgurl");
    item->singer = J::text(o, "singer");
    item->filename = J::text(o, "filename");
    item->hash = J::text(o, "hash");
    item->publishtime = J::text(o, "publishtime");
    item->description = J::text(o, "description");
    return item;
}

std::shared_ptr<MVInfo> variant(const TrackerMVInfo& tracker, const QJsonObject& o, const QString& clarity)
{
    // An empty object means the tracker has no such variant. The null result matters:
    // TrackerMvInfo tests these pointers to decide whether the video still exists.
    if (o.isEmpty())
        return nullptr;
    auto info = std::make_shared<MVInfo>();
    info->clarity = clarity;
    info->mvhash = J::text(o, "hash");
    info->filesize = qint32(J::intValue(o, "filesize"));
    info->timelength = qint32(J::intValue(o, "timelength"));
    info->bitrate = qint32(J::intValue(o, "bitrate"));
    info->downurl = J::text(o, "downurl");
    // Picture, singer, song name, track and type are the same for every variant and come from the
    // enclosing reply, so each variant can be used on its own.
    info->imgurl = tracker.imgurl;
    info->singer = tracker.singer;
    info->songname = tracker.songname;
    info->track = tracker.track;
    info->type = tracker.type;
    return info;
}

} // namespace

// The salt follows the text directly, with no separator, and both have to match what the service
// computes.
QString MVProtocol::key(const QString& text, const QString& salt) { return NSStringMD5::md5(text + salt); }

QString MVProtocol::requestURL(int page, int pageSize, int type)
{
    return MVCheckUrl()
        + QStringLiteral("?cmd=100&classid=%1&page=%2&pagesize=%3")
              .arg(QString::number(type), QString::number(page), QString::number(pageSize));
}

QString MVProtocol::TrackerMvUrl() { return CatalogueConfig::defaultAddress(kTrackerPath); }

QString MVProtocol::MVCheckUrl() { return CatalogueConfig::defaultAddress(NetListProtocol::kMvPath); }

QString MVProtocol::TrackerMvUrlWithHashStr(const QString& hash)
{
    // Only a null hash is turned away; an empty one that is not null still gets an address.
    // TrackerMvInfo relies on the null result to stop before any network access.
    return hash.isNull() ? QString() : trackerURL("100", hash);
}

QString MVProtocol::TrackerMvUrlWithHashArray(const QStringList& hashes)
{
    // The hashes are joined without a separator: "ab" and "cd" are sent as "abcd", and the key is
    // the MD5 of "abcd" plus the salt. The order of the list therefore changes the signature too.
    return trackerURL("101", hashes.join(QString()));
}

QString MVProtocol::TrackerMvImgUrlWithHashStr(const QString& hash)
{
    if (hash.isNull())
        return {};
    // The thumbnail is requested at a fixed 156 by 104, and the key uses the user service's salt,
    // not the tracker's.
    return CatalogueConfig::defaultAddress(QStringLiteral("/new/app/i/mv.php?"))
        + QStringLiteral("cmd=102&hash=%1&width=156&height=104&key=%2")
              .arg(OAURLEncodingAdditions::utf8Encoding(hash), key(hash, userServiceSalt()));
}

std::unique_ptr<MVListResponse> MVProtocol::TokenData(const QByteArray& body)
{
    QJsonObject json;
    auto reply = ResponseInfo::begin<MVListResponse>(body, json);
    if (!reply || reply->status != 1)
        return nullptr;
    for (const QJsonValue& v : J::array(json, "data"))
        reply->MVListItems.append(listItemFromJson(v.toObject()));
    return reply;
}

std::unique_ptr<TrackerMVInfo> MVProtocol::TockenMVData(const QByteArray& body)
{
    QJsonObject object;
    auto reply = ResponseInfo::begin<TrackerMVInfo>(body, object);
    if (!reply)
        return nullptr;
    const QJsonObject* json = &object;
    // These shared fields must be read before the variants are built below, because variant()
    // copies them out of the reply; in the other order the copies would be empty.
    reply->imgurl = J::text(*json, "imgurl");
    reply->singer = J::text(*json, "singer");
    reply->songname = J::text(*json, "songname");
    reply->track = qint32(J::intValue(*json, "track"));
    reply->type = qint32(J::intValue(*json, "type"));
    const QJsonObject mvdata = J::object(*json, "mvdata");
    reply->info_hd = variant(*reply, J::object(mvdata, "hd"), QStringLiteral("hd"));
    reply->info = variant(*reply, J::object(mvdata, "sd"), QStringLiteral("sd"));
    return reply;
}

std::unique_ptr<MVINfoResponse> MVProtocol::TokenCheckData(const QByteArray& body)
{
    QJsonObject object;
    auto reply = ResponseInfo::begin<MVINfoResponse>(body, object);
    if (!reply || reply->status != 1)
        return nullptr;
    const QJsonObject* json = &object;
    // A successful check yields exactly one record, with "filename" stored as the song name. It
    // has no clarity, size or download address, so it identifies a video but cannot be played
    // from.
    auto info = std::make_shared<MVInfo>();
    info->songname = J::text(*json, "filename");
    info->mvhash = J::text(*json, "hash");
    info->type = qint32(J::intValue(*json, "type"));
    info->track = qint32(J::intValue(*json, "track"));
    reply->MVInfoItems.append(info);
    return reply;
}

std::shared_ptr<MVInfo> MVProtocol::TrackerMvInfo(const QString& hash)
{
    const QString url = TrackerMvUrlWithHashStr(hash);
    if (url.isNull())
        return nullptr;
    const QByteArray body = PlainURLReader::read(url, J::kMaxReplyBytes);
    // A failed read ends here, before the deletion further down, so being offline does not cost
    // the user any kept videos.
    if (body.isEmpty())
        return nullptr;
    const auto tracker = TockenMVData(body);
    if (!tracker)
        return nullptr; // not the tracker's answer: the kept videos stay
    // The returned pointer shares ownership of the variant, so it stays valid after the tracker
    // reply is destroyed on return.
    if (tracker->info)
        return tracker->info;
    if (tracker->info_hd)
        return tracker->info_hd;
    // Reached only when a reply was parsed and neither "sd" nor "hd" held anything. The reply's
    // status is not consulted, so any new early exit for failures has to stand above this line.
    MVManager::deleteListByHash(hash);
    return nullptr;
}

QImage MVProtocol::TrackerMVImgUrl(const QString& hash)
{
    const QString url = TrackerMvImgUrlWithHashStr(hash);
    if (url.isNull())
        return {};
    // The raw bytes are kept beside the decoded image because the cache stores the file as
    // received, not a re-encoded copy.
    const QByteArray bytes = PlainURLReader::readPicture(url);
    const QImage image = PictureDecoder::decode(bytes);
    // Only a picture is cached: an error page would otherwise stand in for the thumbnail.
    if (image.isNull())
        return {};
    fileengine::writeFileToImagePath(bytes, hash);
    return image;
}

std::shared_ptr<MVList> MVProtocol::convertToMVList(const SongInfo& song)
{
    auto item = std::make_shared<MVList>();
    // A file name of the form "Singer - Title" gives singer "Singer" and filename "Title". Without
    // the spaced dash the whole name becomes the singer and filename stays unset.
    const QStringList parts = song.fileName().split(QStringLiteral(" - "));
    item->singer = parts.value(0);
    if (parts.size() > 1)
        item->filename = parts[1];
    item->hash = song.str_mvhash();
    item->imgurl = song.str_mvimg();
    return item;
}
