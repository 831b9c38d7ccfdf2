/*
 * Builds the address of the activity request and turns its JSON reply into one record.
 */
#include "share/SearchActivityProtocol.h"

#include "foundation/StatisticInfo.h"
#include "settings/ServiceHost.h"

QString SearchActivityProtocol::requestURL()
{
    // The three-value arg() fills all places in one pass, so a percent sign inside a value is not
    // taken for a marker.
    return ServiceHost::url(QStringLiteral("/api/v3/activity/index")) +
           QStringLiteral("?plat=%1&version=%2&channel=%3")
               .arg(StatisticInfo::urlplat(), StatisticInfo::appVersion(), StatisticInfo::channelFlag());
}

std::unique_ptr<SearchActivityInfo> SearchActivityProtocol::TokenData(const QByteArray& body)
{
    QJsonObject json;
    auto info = ResponseInfo::begin<SearchActivityInfo>(body, json);
    if (!info)
        return nullptr;
    const QJsonObject data = CatalogueJson::object(json, QStringLiteral("data"));
    // Each element overwrites the fields of the one before, but hasActivity stays set: urls "a"
    // and then "" leave an empty url with hasActivity true.
    for (const QJsonValue& v : CatalogueJson::array(data, QStringLiteral("info"))) {
        const QJsonObject e = v.toObject();
        info->type = qint32(CatalogueJson::intValue(e, QStringLiteral("type")));
        info->title = CatalogueJson::text(e, QStringLiteral("title"));
        info->url = CatalogueJson::text(e, QStringLiteral("url"));
        info->imgurl = CatalogueJson::text(e, QStringLiteral("imgurl"));
        if (!info->url.isEmpty())
            info->hasActivity = true;
    }
    return info;
}
