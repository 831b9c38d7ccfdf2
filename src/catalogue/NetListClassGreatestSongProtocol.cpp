/*
 * Asks the library service for one page of a collection's songs. The reply has the common song
 * list form, so the base class's parser reads it.
 */
#include "catalogue/NetListClassGreatestSongProtocol.h"

namespace {

QString classGreatestSongsURL(bool cdn, int page, int pageSize, int tID)
{
    // The id goes out as cid here, whereas the request for the collections themselves sends a
    // tagid.
    const QString query = QStringLiteral("?cmd=105&cid=%1&page=%2&pagesize=%3")
                              .arg(QString::number(tID), QString::number(page), QString::number(pageSize));
    return NetListProtocol::address(cdn, "musiclib", NetListProtocol::kLibraryPath, query);
}

} // namespace

QString NetListClassGreatestSongProtocol::requestURL(int page, int pageSize, int tID)
{
    return classGreatestSongsURL(true, page, pageSize, tID);
}

QString NetListClassGreatestSongProtocol::requestURLWithoutCDN(int page, int pageSize, int tID)
{
    return classGreatestSongsURL(false, page, pageSize, tID);
}

std::unique_ptr<SongResponseInfo> NetListClassGreatestSongProtocol::TokenData(const QByteArray& body)
{
    return TokenSongData(body);
}
