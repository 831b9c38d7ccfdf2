/*
 * Picks a lyric service's base address: a configured value wins, an empty one yields to the
 * built-in path.
 */
#include "lyrics/LyricServiceAddress.h"

#include "catalogue/CatalogueConfig.h"

QString LyricServiceAddress::baseUrl(const QString& key)
{
    const QString configured = CatalogueConfig::configValue(key);
    if (!configured.isEmpty())
        return configured;
    return CatalogueConfig::defaultAddress(QString::fromLatin1(kBuiltInPath));
}
