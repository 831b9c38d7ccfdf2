/*
 * Asks for one page of new songs and reads the reply with the shared song parser.
 */
#include "catalogue/NetListNewSongsProtocol.h"

namespace {

QString newSongsURL(bool cdn, int page, int pageSize)
{
    const QString query =
        QStringLiteral("?cmd=106&page=%1&pagesize=%2").arg(QString::number(page), QString::number(pageSize));
    // The recommended lists send the same cmd under "musiclib", so the key and path decide what is
    // asked for.
    return NetListProtocol::address(cdn, "songlist", NetListProtocol::kSongListPath, query);
}

} // namespace

QString NetListNewSongsProtocol::requestURL(int page, int pageSize) { return newSongsURL(true, page, pageSize); }

QString NetListNewSongsProtocol::requestURLWithoutCDN(int page, int pageSize)
{
    return newSongsURL(false, page, pageSize);
}

std::unique_ptr<SongResponseInfo> NetListNewSongsProtocol::TokenData(const QByteArray& body)
{
    return TokenSongData(body);
}
