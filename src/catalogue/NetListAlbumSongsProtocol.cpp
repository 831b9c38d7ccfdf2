/*
 * Asks the library service for one page of an album's songs and reads the reply with the base
 * class's song parser. Both address methods go through one helper.
 */
#include "catalogue/NetListAlbumSongsProtocol.h"

namespace {

QString albumSongsURL(bool cdn, int page, int pageSize, int tID)
{
    // Album 7, page 2, size 30 gives "?cmd=104&albumid=7&page=2&pagesize=30".
    const QString query = QStringLiteral("?cmd=104&albumid=%1&page=%2&pagesize=%3")
                              .arg(QString::number(tID), QString::number(page), QString::number(pageSize));
    return NetListProtocol::address(cdn, "musiclib", NetListProtocol::kLibraryPath, query);
}

} // namespace

QString NetListAlbumSongsProtocol::requestURL(int page, int pageSize, int tID)
{
    return albumSongsURL(true, page, pageSize, tID);
}

QString NetListAlbumSongsProtocol::requestURLWithoutCDN(int page, int pageSize, int tID)
{
    return albumSongsURL(false, page, pageSize, tID);
}

std::unique_ptr<SongResponseInfo> NetListAlbumSongsProtocol::TokenData(const QByteArray& body)
{
    return TokenSongData(body);
}
