/*
 * Builds the address that asks for the home banners, with or without the CDN, and turns the reply
 * into banner records. Both address methods share one builder and differ in the flag they pass it.
 * Each element of the reply's "data" becomes one banner, whose action decides what its extra
 * holds.
 */
#include "catalogue/BannerImageProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/NetListProtocol.h"
#include "catalogue/ResponseInfo.h"

namespace {

using J = CatalogueJson;

QString bannerImagesURL(bool cdn, int count)
{
    if (count < 0)
        return {};
    const QString query =
        QStringLiteral("?cmd=512&plat=%1&num=%2").arg(CatalogueConfig::urlplat(), QString::number(count));
    return NetListProtocol::address(cdn, "banner", NetListProtocol::kToolPath, query);
}

std::shared_ptr<BannerExtraInfo> extraInfo(qint32 action, const QJsonObject& o)
{
    // An "extra" that is missing or not an object arrives here as an empty object, so it gives
    // null as well.
    if (o.isEmpty() || action < 1 || action > 3)
        return nullptr;
    auto extra = std::make_shared<BannerExtraInfo>();
    if (action == 1) {
        extra->cid = qint32(J::intValue(o, "cid"));
        extra->ctype = qint32(J::intValue(o, "ctype"));
        extra->cname = J::text(o, "cname");
        extra->singer = J::text(o, "singer");
        extra->publishtime = J::text(o, "publishtime");
        extra->imageurl = J::text(o, "imgurl");
    } else {
        extra->href = J::text(o, "href");
    }
    return extra;
}

std::shared_ptr<BannerInfo> bannerFromJson(const QJsonObject& o)
{
    auto banner = std::make_shared<BannerInfo>();
    banner->action = qint32(J::intValue(o, "action"));
    // The action has to be read first, since it selects the members taken from "extra".
    banner->extra = extraInfo(banner->action, J::object(o, "extra"));
    banner->publistime = J::text(o, "publishtime");
    banner->bannerURL = J::text(o, "bannerurl");
    banner->description = J::text(o, "description");
    return banner;
}

} // namespace

QString BannerImageProtocol::bannerImagesRequestURLWithCount(int count) { return bannerImagesURL(true, count); }

QString BannerImageProtocol::bannerImagesRequestURLWithCountWithoutCDN(int count)
{
    return bannerImagesURL(false, count);
}

std::unique_ptr<BannerImagesRespond> BannerImageProtocol::tokenData(const QByteArray& body)
{
    QJsonObject json;
    auto reply = ResponseInfo::begin<BannerImagesRespond>(body, json);
    if (!reply)
        return nullptr;
    reply->recordCount = qint32(J::intValue(json, "recordcount"));
    // An element that is not an object still adds a banner, with action 0 and no extra, so the
    // list is as long as "data" whatever recordCount says.
    for (const QJsonValue& v : J::array(json, "data"))
        reply->bannerInfos.append(bannerFromJson(v.toObject()));
    return reply;
}
