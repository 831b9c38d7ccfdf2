/*
 * Builds the radio service's addresses and form bodies and turns its replies into stations and
 * songs. A parsed station holds the id text, type and offset that the form builder takes to ask
 * for songs. Both reply readers start with beginReply, which settles the status and error before
 * they decide whether to read the data.
 */
#include "catalogue/RadioProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/CatalogueSong.h"
#include "catalogue/VivirPicDataRead.h"
#include "foundation/OAURLEncodingAdditions.h"

namespace {

using J = CatalogueJson;

const QString kListQuery = QStringLiteral("?&cmd=5");
const QString kSongsQuery = QStringLiteral("?cmd=1");

QString radioSite(const QString& path) { return CatalogueConfig::defaultAddress(path); }

// The query is appended as it stands, with no separator added. An empty configured value gives the
// built-in site, so the song query ends in "/fm/app/i/?cmd=1".
QString orDefault(const QString& configured, const QString& query)
{
    return (configured.isEmpty() ? radioSite("/fm/app/i/") : configured) + query;
}

// "status" read, "error" only for status 0; the object for the rest, or null.
template <class R> std::unique_ptr<R> beginReply(const QByteArray& body, QJsonObject& json)
{
    const auto parsed = J::parseObject(body);
    if (!parsed || parsed->isEmpty())
        return nullptr;
    // Handed out only when the body held something; after a null result the caller's object is
    // unchanged.
    json = *parsed;
    auto reply = std::make_unique<R>();
    reply->status = qint32(J::intValue(json, "status"));
    if (reply->status == 0)
        reply->error = J::text(json, "error");
    return reply;
}

std::shared_ptr<RadioInfo> stationFromJson(const QJsonObject& o)
{
    auto radio = std::make_shared<RadioInfo>();
    const QJsonValue fmid = o.value("fmid");
    radio->radioID = qint32(J::intValue(fmid));
    // A numeric id is formatted from the converted integer, so 12 gives "12"; an id of another
    // type goes through the text reader.
    radio->radioIDStr = fmid.isDouble() ? QString::number(radio->radioID) : J::text(fmid);
    radio->name = J::text(o, "fmname");
    radio->classID = qint32(J::intValue(o, "classid"));
    radio->className = J::text(o, "classname");
    radio->type = qint32(J::intValue(o, "fmtype"));
    radio->heat = qint32(J::intValue(o, "heat"));
    radio->imageName = RadioProtocol::radioImageURL(J::text(o, "imgurl"));
    radio->description = J::text(o, "description");
    radio->isNew = J::intValue(o, "isnew") == 1;
    radio->addTime = J::text(o, "addtime");
    // The icon is looked up by the full address, so imageName must be set before this line.
    radio->radioIcon = VivirPicDataRead::readImageDataFromCachFileWithPicPath(radio->imageName, RadioInfo::iconSize());
    return radio;
}

std::shared_ptr<RadioSong> stationSongsFromJson(const QJsonObject& o)
{
    auto group = std::make_shared<RadioSong>();
    group->radioID = qint32(J::intValue(o, "fmid"));
    group->radioType = qint32(J::intValue(o, "fmtype"));
    // A QVariant keeps the offset's JSON type, number or text; a reply without one gives an
    // invalid QVariant.
    group->songOffset = o.value("offset").toVariant();
    for (const QJsonValue& v : J::array(o, "songs"))
        group->songs.append(CatalogueSong::fromRadioObject(v.toObject()).toSongInfo());
    return group;
}

} // namespace

QString RadioProtocol::RecommendRadioListRequestURL() { return radioSite("/fm/app/i/index.php?cmd=8"); }

QString RadioProtocol::radioListRequestSRCurl() { return orDefault(CatalogueConfig::configValue("radio"), kListQuery); }

QString RadioProtocol::radioListRequestCDNURL()
{
    // Unlike the song address, the list address has no built-in substitute here; the result is
    // empty but not null.
    if (!CatalogueConfig::configReady())
        return QStringLiteral("");
    return orDefault(CatalogueConfig::configCdn("radio"), kListQuery);
}

QString RadioProtocol::radioSongsURLWithoutSrc()
{
    return orDefault(CatalogueConfig::configValue("radio"), kSongsQuery);
}

QString RadioProtocol::radioSongsCDNURL() { return orDefault(CatalogueConfig::configCdn("radio"), kSongsQuery); }

// Filling every placeholder in one arg call keeps a percent escape in the id or offset from being
// taken for a later placeholder. Id "12", type 3, offset "5" and count 20 give
// "fmcount=1&fmtype0=3&fmid0=12&offset0=5&size=20".
QString RadioProtocol::radioSongsPostInfoIDStr(const QString& idStr, int type, const QString& offset, int count)
{
    // The id and offset come from the service: escaped so they stay one form value each.
    return QStringLiteral("fmcount=1&fmtype0=%1&fmid0=%2&offset0=%3&size=%4")
        .arg(QString::number(type), OAURLEncodingAdditions::utf8Encoding(idStr),
             OAURLEncodingAdditions::utf8Encoding(offset), QString::number(count));
}

QString RadioProtocol::radioSongsPostInfo(int radioID, int type, const QString& offset, int count)
{
    return radioSongsPostInfoIDStr(QString::number(radioID), type, offset, count);
}

QString RadioProtocol::radioImageURL(const QString& imageName)
{
    // Null passes through so that a missing icon does not turn into an address of the icon
    // directory.
    if (imageName.isNull() || imageName.contains(QStringLiteral("http://")))
        return imageName;
    return radioSite("/fmlogo/145/") + OAURLEncodingAdditions::utf8Encoding(imageName);
}

std::unique_ptr<RadioListResponse> RadioProtocol::tokenRadioList(const QByteArray& body)
{
    QJsonObject json;
    auto reply = beginReply<RadioListResponse>(body, json);
    if (!reply)
        return nullptr;
    // Read before the status test, so a reply with status 0 also has its count filled.
    reply->radiocount = qint32(J::intValue(json, "recordcount"));
    if (reply->status == 0)
        return reply;
    for (const QJsonValue& v : J::array(json, "data"))
        reply->radios.append(stationFromJson(v.toObject()));
    return reply;
}

std::unique_ptr<RadioSongResponse> RadioProtocol::radioSongResponse(const QByteArray& body)
{
    QJsonObject json;
    auto reply = beginReply<RadioSongResponse>(body, json);
    // One test covers both early ends: a null reply and one with status 0 are each returned as
    // they are.
    if (!reply || reply->status == 0)
        return reply;
    for (const QJsonValue& v : J::array(json, "data"))
        reply->radioSongs.append(stationSongsFromJson(v.toObject()));
    return reply;
}

std::optional<RadioProtocol::StationsByClass>
RadioProtocol::sortRadioByClassID(const QList<std::shared_ptr<RadioInfo>>& radios)
{
    // Only an empty input gives nullopt; a list in which no station has a class name gives an
    // empty map. The map sorts its classes by name, while stations within a class keep their reply
    // order.
    if (radios.isEmpty())
        return std::nullopt;
    StationsByClass byClass;
    for (const auto& radio : radios) {
        if (!radio->className.isEmpty())
            byClass[radio->className].append(radio);
    }
    return byClass;
}
