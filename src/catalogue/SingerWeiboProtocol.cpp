/*
 * Builds the address of a singer's latest posts by name and count, and parses the reply.
 */
#include "catalogue/SingerWeiboProtocol.h"

#include "foundation/OAURLEncodingAdditions.h"

QString SingerWeiboProtocol::requestURL(const QString& singerName, int count)
{
    return singerURL()
        + QStringLiteral("?cmd=105&singer=%1&count=%2")
              .arg(OAURLEncodingAdditions::utf8Encoding(singerName), QString::number(count));
}

std::unique_ptr<SingerWeiboResponse> SingerWeiboProtocol::TokenData(const QByteArray& body)
{
    QJsonObject json;
    // begin is used instead of withItems because "from" must also be read from the top-level
    // object, which withItems does not hand out.
    auto reply = ResponseInfo::begin<SingerWeiboResponse>(body, json);
    if (!reply)
        return nullptr;
    reply->from = qint32(CatalogueJson::intValue(json, "from"));
    for (const QJsonValue& v : CatalogueJson::array(json, "data"))
        reply->weiboItems.append(WeiboItem::fromJson(v.toObject()));
    return reply;
}
