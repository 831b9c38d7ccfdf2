/*
 * Asks for one page of a ranking list's songs by the list's cid and reads the reply with the
 * shared song parser.
 */
#include "catalogue/RankingSongsProtocol.h"

namespace {

QString rankingSongsURL(bool cdn, int page, int pageSize, int tID)
{
    const QString query = QStringLiteral("?cmd=101&cid=%1&page=%2&pagesize=%3")
                              .arg(QString::number(tID), QString::number(page), QString::number(pageSize));
    // Class songs use the same cmd under "musiclib", so the key and path must stay paired with
    // this query.
    return NetListProtocol::address(cdn, "songlist", NetListProtocol::kSongListPath, query);
}

} // namespace

QString RankingSongsProtocol::requestURL(int page, int pageSize, int tID)
{
    return rankingSongsURL(true, page, pageSize, tID);
}

QString RankingSongsProtocol::requestURLWithoutCDN(int page, int pageSize, int tID)
{
    return rankingSongsURL(false, page, pageSize, tID);
}

std::unique_ptr<SongResponseInfo> RankingSongsProtocol::TokenData(const QByteArray& body)
{
    return TokenSongData(body);
}
