/*
 * Builds the two addresses of a singer's song list and leaves the parsing to TokenSongData. Both
 * address methods share one helper and differ only in the cdn flag.
 */
#include "catalogue/SingerSongsProtocol.h"

namespace {

QString singerSongsURL(bool cdn, int page, int pageSize, int tID)
{
    // SingerMVProtocol also sends cmd=103, but to kMvPath; the path and the command together
    // select the list.
    const QString query = QStringLiteral("?cmd=103&singerid=%1&page=%2&pagesize=%3")
                              .arg(QString::number(tID), QString::number(page), QString::number(pageSize));
    return NetListProtocol::address(cdn, "singerlib", NetListProtocol::kSingerPath, query);
}

} // namespace

QString SingerSongsProtocol::requestURL(int page, int pageSize, int tID)
{
    return singerSongsURL(true, page, pageSize, tID);
}

QString SingerSongsProtocol::requestURLWithoutCDN(int page, int pageSize, int tID)
{
    return singerSongsURL(false, page, pageSize, tID);
}

std::unique_ptr<SongResponseInfo> SingerSongsProtocol::TokenData(const QByteArray& body) { return TokenSongData(body); }
