/*
 * Builds the address of a singer's video list and parses the reply into MVList items. The address
 * comes from the built-in path alone, with no "singerlib" configuration entry involved. Parsing is
 * stricter than in the sibling singer protocols, since the status decides whether there is a reply
 * at all.
 */
#include "catalogue/SingerMVProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "foundation/OAURLEncodingAdditions.h"

namespace {

QString singerMVsURL(int page, int pageSize, int tID, const QString& singerName)
{
    // All four values go in with one arg() call: text already inserted is not scanned again, so
    // percent sequences in the encoded name cannot shift the page numbers.
    const QString query = QStringLiteral("?cmd=103&singerid=%1&singer=%2&page=%3&pagesize=%4")
                              .arg(QString::number(tID), OAURLEncodingAdditions::utf8Encoding(singerName),
                                   QString::number(page), QString::number(pageSize));
    return CatalogueConfig::defaultAddress(NetListProtocol::kMvPath) + query;
}

std::shared_ptr<MVList> singerMVFromJson(const QJsonObject& o)
{
    auto item = std::make_shared<MVList>();
    item->singer = CatalogueJson::text(o, "singer");
    item->filename = CatalogueJson::text(o, "filename");
    item->hash = CatalogueJson::text(o, "hash");
    item->imgurl = CatalogueJson::text(o, "imgurl");
    return item;
}

} // namespace

// Both hosts of this service are the service host here, so the twins build the same address.
QString SingerMVProtocol::requestURL(int page, int pageSize, int tID, const QString& singerName)
{
    return singerMVsURL(page, pageSize, tID, singerName);
}

QString SingerMVProtocol::requestURLWithoutCDN(int page, int pageSize, int tID, const QString& singerName)
{
    return singerMVsURL(page, pageSize, tID, singerName);
}

std::unique_ptr<SingerMVResponse> SingerMVProtocol::TokenData(const QByteArray& body)
{
    QJsonObject json;
    auto reply = ResponseInfo::begin<SingerMVResponse>(body, json);
    // The status is tested before the list is read. A caller therefore cannot tell a refused
    // request from an unreadable body, and the error text is dropped with the reply.
    if (!reply || reply->status != 1)
        return nullptr;
    for (const QJsonValue& v : CatalogueJson::array(json, "data"))
        reply->mvs.append(singerMVFromJson(v.toObject()));
    return reply;
}
