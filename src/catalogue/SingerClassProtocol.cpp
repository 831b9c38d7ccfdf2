/*
 * Builds the addresses of the singer class list and parses the reply into class items. The query
 * is fixed, so the page arguments of the public methods are ignored. Parsing also looks up each
 * picture in the image cache.
 */
#include "catalogue/SingerClassProtocol.h"

#include "catalogue/VivirPicDataRead.h"

namespace {

QString singerClassesURL(bool cdn)
{
    return NetListProtocol::address(cdn, "singerlib", NetListProtocol::kSingerPath, "?cmd=100&ver=2");
}

std::shared_ptr<SingerClassInfo> classFromJson(const QJsonObject& o)
{
    auto item = std::make_shared<SingerClassInfo>();
    item->classID = qint32(CatalogueJson::intValue(o, "classid"));
    item->className = CatalogueJson::text(o, "classname");
    // The size has to be put into the address before the lookup below, which searches the cache by
    // this final address.
    item->imgURL = CatalogueJson::withImageSize(CatalogueJson::text(o, "imgurl"), Qt::CaseInsensitive);
    item->image = VivirPicDataRead::readImageDataFromCachFileWithPicPath(item->imgURL);
    return item;
}

} // namespace

QString SingerClassProtocol::requestURL(int, int) { return singerClassesURL(true); }

QString SingerClassProtocol::requestURLWithoutCDN(int, int) { return singerClassesURL(false); }

std::unique_ptr<SingerClassResponse> SingerClassProtocol::TokenData(const QByteArray& body)
{
    // classFromJson runs once per element of "data", so each class costs one cache lookup.
    return ResponseInfo::withItems(body, &SingerClassResponse::classItems, &classFromJson);
}
