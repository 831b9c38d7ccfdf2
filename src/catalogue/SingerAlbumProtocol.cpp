/*
 * Builds the two addresses of a singer's album list and parses the reply. Both address methods
 * share one helper and differ only in the cdn flag handed to NetListProtocol::address.
 */
#include "catalogue/SingerAlbumProtocol.h"

namespace {

QString singerAlbumsURL(bool cdn, int page, int pageSize, int tID)
{
    // Singer 7, page 2, page size 20 gives "?cmd=104&singerid=7&page=2&pagesize=20".
    const QString query = QStringLiteral("?cmd=104&singerid=%1&page=%2&pagesize=%3")
                              .arg(QString::number(tID), QString::number(page), QString::number(pageSize));
    return NetListProtocol::address(cdn, "singerlib", NetListProtocol::kSingerPath, query);
}

} // namespace

QString SingerAlbumProtocol::requestURL(int page, int pageSize, int tID)
{
    return singerAlbumsURL(true, page, pageSize, tID);
}

QString SingerAlbumProtocol::requestURLWithoutCDN(int page, int pageSize, int tID)
{
    return singerAlbumsURL(false, page, pageSize, tID);
}

std::unique_ptr<SingerAlbumResponse> SingerAlbumProtocol::TokenData(const QByteArray& body)
{
    // The member pointer tells withItems which list to fill.
    return ResponseInfo::withItems(body, &SingerAlbumResponse::albums, &AlbumItem::fromJson);
}
