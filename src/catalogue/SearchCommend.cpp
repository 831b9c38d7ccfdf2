/*
 * Builds the address of the hot keyword request and parses its reply. The parser has two results:
 * it returns the full keyword list to the caller and replaces the shared hot keyword store with a
 * shortened list plus the game entries.
 */
#include "catalogue/SearchCommend.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/SearchHOtKeyInfoFactory.h"

QString SearchCommend::searchCommendURL()
{
    if (!CatalogueConfig::configReady())
        return QStringLiteral("");
    const QString query = QStringLiteral("?cmd=301&plat=") + CatalogueConfig::urlplat();
    const QString cdn = CatalogueConfig::configCdn("topkeyword");
    // The cdn entry counts only when it starts with "http"; the plain value below is taken
    // whenever it is not empty.
    if (cdn.startsWith(QStringLiteral("http")))
        return cdn + query;
    const QString value = CatalogueConfig::configValue("topkeyword");
    return value.isEmpty() ? QStringLiteral("") : value + query;
}

std::optional<QStringList> SearchCommend::tokenSearchCommend(const QByteArray& body)
{
    const auto json = CatalogueJson::parseObject(body);
    if (!json || json->isEmpty() || CatalogueJson::intValue(*json, "status") != 1)
        return std::nullopt;
    QStringList keywords;
    QList<SearchHOtKeyInfo> store;
    for (const QJsonValue& v : CatalogueJson::array(*json, "data")) {
        QString keyword = CatalogueJson::text(v.toObject(), "keyword");
        // A null keyword becomes an empty one and keeps its place, so it also uses up one of the
        // stored places.
        if (keyword.isNull())
            keyword = QStringLiteral("");
        // The size is tested before the append, so indexes 0 to 11 are stored. With 15 keywords
        // and 2 game entries the store gets 12 + 2 = 14 entries, while the caller gets all 15
        // keywords.
        if (keywords.size() < kStoredKeywords)
            store.append({keyword, QString(), false});
        keywords.append(keyword);
    }
    for (const QJsonValue& v : CatalogueJson::array(*json, "gamedata")) {
        const QJsonObject o = v.toObject();
        store.append({CatalogueJson::text(o, "keyword"), CatalogueJson::text(o, "url"), true});
    }
    // The store is replaced in one call after both loops, so readers never see a half-built list.
    SearchHOtKeyInfoFactory::SearchHOtKeyInfoFactoryInstance()->setKeyArray(store);
    return keywords;
}
