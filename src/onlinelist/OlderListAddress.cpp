/*
 * Resolves a configuration key to an address and gives empty, not null, text when nothing fits.
 */
#include "onlinelist/OlderListAddress.h"

#include "catalogue/CatalogueConfig.h"

QString OlderListAddress::forKey(const QString& key)
{
    if (!CatalogueConfig::configReady())
        return QStringLiteral("");
    const QString value = CatalogueConfig::configValue(key);
    if (value.startsWith(QStringLiteral("http")))
        return value;
    // A null attribute becomes empty text here.
    const QString cdn = CatalogueConfig::configCdn(key);
    return cdn.isNull() ? QStringLiteral("") : cdn;
}
