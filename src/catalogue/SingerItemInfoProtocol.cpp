/*
 * Requests a singer's introduction and wraps it as a one-item list.
 */
#include "catalogue/SingerItemInfoProtocol.h"

QString SingerItemInfoProtocol::requestURL(int, int, int tID)
{
    return singerURL() + QStringLiteral("?cmd=102&singerid=") + QString::number(tID);
}

std::unique_ptr<SingerItemInfoResponse> SingerItemInfoProtocol::TokenData(const QByteArray& body)
{
    QJsonObject json;
    auto reply = ResponseInfo::begin<SingerItemInfoResponse>(body, json);
    if (!reply)
        return nullptr;
    // The texts lie at the top level of the reply, not in a "data" array, so begin is used instead
    // of withItems. The item is added even when the status reports a failure.
    auto item = std::make_shared<SingerItemInfo>();
    item->singerName = CatalogueJson::text(json, "singer");
    item->description = CatalogueJson::text(json, "description");
    reply->singerItemInfos.append(item);
    return reply;
}
