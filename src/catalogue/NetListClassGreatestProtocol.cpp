/*
 * Asks the library service for one page of a class's collections and reads them into the
 * response's item list. Both address methods share the helper, so the query is the same for the
 * CDN and the origin.
 */
#include "catalogue/NetListClassGreatestProtocol.h"

namespace {

QString classGreatestURL(bool cdn, int page, int pageSize, int tID)
{
    // Class 5, page 1, size 20 gives "?cmd=103&tagid=5&page=1&pagesize=20".
    const QString query = QStringLiteral("?cmd=103&tagid=%1&page=%2&pagesize=%3")
                              .arg(QString::number(tID), QString::number(page), QString::number(pageSize));
    return NetListProtocol::address(cdn, "musiclib", NetListProtocol::kLibraryPath, query);
}

} // namespace

QString NetListClassGreatestProtocol::requestURL(int page, int pageSize, int tID)
{
    return classGreatestURL(true, page, pageSize, tID);
}

QString NetListClassGreatestProtocol::requestURLWithoutCDN(int page, int pageSize, int tID)
{
    return classGreatestURL(false, page, pageSize, tID);
}

std::unique_ptr<NetListClassGreatestResponse> NetListClassGreatestProtocol::TokenData(const QByteArray& body)
{
    return ResponseInfo::withItems(body, &NetListClassGreatestResponse::greatestItems, &GreatestItem::fromJson);
}
