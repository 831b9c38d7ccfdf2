/*
 * Asks for one page of the ranking lists on offer to this client's channel and reads them together
 * with the reply's showtype. The songs of a list are a separate request, made with its cid.
 */
#include "catalogue/RankingListProtocol.h"

#include "catalogue/CatalogueConfig.h"
#include "foundation/OAURLEncodingAdditions.h"

namespace {

QString rankingListsURL(bool cdn, int page, int pageSize)
{
    // The channel is escaped to stay one query value, and a single arg call keeps its percent
    // escapes from being read as placeholders.
    const QString query = QStringLiteral("?cmd=100&cid=21&channel=%1&page=%2&pagesize=%3")
                              .arg(OAURLEncodingAdditions::utf8Encoding(CatalogueConfig::channelFlag()),
                                   QString::number(page), QString::number(pageSize));
    return NetListProtocol::address(cdn, "billlist", NetListProtocol::kSongListPath, query);
}

} // namespace

QString RankingListProtocol::requestURL(int page, int pageSize) { return rankingListsURL(true, page, pageSize); }

QString RankingListProtocol::requestURLWithoutCDN(int page, int pageSize)
{
    return rankingListsURL(false, page, pageSize);
}

std::unique_ptr<RankingListResponse> RankingListProtocol::TokenData(const QByteArray& body)
{
    QJsonObject json;
    auto reply = ResponseInfo::begin<RankingListResponse>(body, json);
    if (!reply)
        return nullptr;
    reply->showtype = qint32(CatalogueJson::intValue(json, "showtype"));
    // An entry that is not an object still adds an item.
    for (const QJsonValue& v : CatalogueJson::array(json, "data"))
        reply->rankingItems.append(RankingItem::fromJson(v.toObject()));
    return reply;
}
