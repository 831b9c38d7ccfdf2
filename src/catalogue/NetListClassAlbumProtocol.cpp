/*
 * Asks the library service for one page of a class's albums and turns the reply into album items.
 * The two address methods differ only in the flag that selects the CDN or the origin base.
 */
#include "catalogue/NetListClassAlbumProtocol.h"

namespace {

QString classAlbumsURL(bool cdn, int page, int pageSize, int tID)
{
    const QString query = QStringLiteral("?cmd=102&tagid=%1&page=%2&pagesize=%3")
                              .arg(QString::number(tID), QString::number(page), QString::number(pageSize));
    return NetListProtocol::address(cdn, "musiclib", NetListProtocol::kLibraryPath, query);
}

} // namespace

QString NetListClassAlbumProtocol::requestURL(int page, int pageSize, int tID)
{
    return classAlbumsURL(true, page, pageSize, tID);
}

QString NetListClassAlbumProtocol::requestURLWithoutCDN(int page, int pageSize, int tID)
{
    return classAlbumsURL(false, page, pageSize, tID);
}

std::unique_ptr<NetListClassAlbumResponse> NetListClassAlbumProtocol::TokenData(const QByteArray& body)
{
    // The member pointer and the item parser tie the common reply reader to albums.
    return ResponseInfo::withItems(body, &NetListClassAlbumResponse::albums, &AlbumItem::fromJson);
}
