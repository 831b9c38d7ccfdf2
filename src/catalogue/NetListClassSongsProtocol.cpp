/*
 * Asks the library service for one page of a class's songs and leaves the reply to the base
 * class's song parser. The address helper is shared by the CDN and origin methods.
 */
#include "catalogue/NetListClassSongsProtocol.h"

namespace {

QString classSongsURL(bool cdn, int page, int pageSize, int tID)
{
    // Class 5, page 3, size 50 gives "?cmd=101&tagid=5&page=3&pagesize=50".
    const QString query = QStringLiteral("?cmd=101&tagid=%1&page=%2&pagesize=%3")
                              .arg(QString::number(tID), QString::number(page), QString::number(pageSize));
    return NetListProtocol::address(cdn, "musiclib", NetListProtocol::kLibraryPath, query);
}

} // namespace

QString NetListClassSongsProtocol::requestURL(int page, int pageSize, int tID)
{
    return classSongsURL(true, page, pageSize, tID);
}

QString NetListClassSongsProtocol::requestURLWithoutCDN(int page, int pageSize, int tID)
{
    return classSongsURL(false, page, pageSize, tID);
}

std::unique_ptr<SongResponseInfo> NetListClassSongsProtocol::TokenData(const QByteArray& body)
{
    return TokenSongData(body);
}
