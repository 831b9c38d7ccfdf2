/*
 * Asks the library service for one page of a list's songs, where the list is named by an id and a
 * type together. The shared song parser reads the reply.
 */
#include "catalogue/NetListSongsProtocol.h"

namespace {

QString listSongsURL(bool cdn, int page, int pageSize, int tID, int ctype)
{
    // Id 9, type 2, page 1, size 30 gives "?cmd=107&cid=9&ctype=2&page=1&pagesize=30".
    const QString query =
        QStringLiteral("?cmd=107&cid=%1&ctype=%2&page=%3&pagesize=%4")
            .arg(QString::number(tID), QString::number(ctype), QString::number(page), QString::number(pageSize));
    return NetListProtocol::address(cdn, "musiclib", NetListProtocol::kLibraryPath, query);
}

} // namespace

QString NetListSongsProtocol::requestURL(int page, int pageSize, int tID, int ctype)
{
    return listSongsURL(true, page, pageSize, tID, ctype);
}

QString NetListSongsProtocol::requestURLWithoutCDN(int page, int pageSize, int tID, int ctype)
{
    return listSongsURL(false, page, pageSize, tID, ctype);
}

std::unique_ptr<SongResponseInfo> NetListSongsProtocol::TokenData(const QByteArray& body)
{
    return TokenSongData(body);
}
