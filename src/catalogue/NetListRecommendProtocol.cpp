/*
 * Asks for one page of the recommended lists and reads the reply into unit items, using one query
 * for both the CDN and the origin base.
 */
#include "catalogue/NetListRecommendProtocol.h"

namespace {

QString recommendedListsURL(bool cdn, int page, int pageSize)
{
    const QString query =
        QStringLiteral("?cmd=106&page=%1&pagesize=%2").arg(QString::number(page), QString::number(pageSize));
    // The "musiclib" key matters: the same query under "songlist" asks for the new songs.
    return NetListProtocol::address(cdn, "musiclib", NetListProtocol::kLibraryPath, query);
}

} // namespace

QString NetListRecommendProtocol::requestURL(int page, int pageSize)
{
    return recommendedListsURL(true, page, pageSize);
}

QString NetListRecommendProtocol::requestURLWithoutCDN(int page, int pageSize)
{
    return recommendedListsURL(false, page, pageSize);
}

std::unique_ptr<RecommendResponse> NetListRecommendProtocol::TokenData(const QByteArray& body)
{
    return ResponseInfo::withItems(body, &RecommendResponse::unitInfos, &RecommendUnitInfo::fromJson);
}
