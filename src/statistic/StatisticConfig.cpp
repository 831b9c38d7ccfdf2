/*
 * Answers the statistics code's questions about addresses, escaping and signing texts by
 * forwarding them to the settings and encoding helpers. Nothing is cached here, so a call asks the
 * helper afresh.
 */
#include "statistic/StatisticConfig.h"

#include "foundation/OAURLEncodingAdditions.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceHost.h"

QString StatisticConfig::url(const QString& path) { return ServiceHost::url(path); }

QString StatisticConfig::escaped(const QString& text) { return OAURLEncodingAdditions::utf8Encoding(text); }

// The first argument is the settings key and the second the fallback. Renaming the key would cut
// off a value already configured under it.
QString StatisticConfig::userCountSignPrefix()
{
    return ConfigProtocol::secretText(QStringLiteral("userCountSignPrefix"), QStringLiteral("glenvartocripsa"));
}

QString StatisticConfig::udidMappingSalt()
{
    return ConfigProtocol::secretText(QStringLiteral("udidMappingSalt"), QStringLiteral("wobranest"));
}

QString StatisticConfig::monitorSignKey()
{
    return ConfigProtocol::secretText(QStringLiteral("monitorSignKey"), QStringLiteral("BcDwe#4978"));
}

// Signatures built with this text change when it changes, so the receiving side must hold the same
// one.
QString StatisticConfig::playLogSignSalt()
{
    return ConfigProtocol::secretText(QStringLiteral("playLogSignSalt"), QStringLiteral("zelvanorte7281"));
}

QString StatisticConfig::userLifeSignPrefix()
{
    return ConfigProtocol::secretText(QStringLiteral("userLifeSignPrefix"), QStringLiteral("parve#8493tolimu36"));
}

QString StatisticConfig::crashExcludedDeviceId()
{
    return ConfigProtocol::secretText(QStringLiteral("crashExcludedDeviceId"),
                                      QStringLiteral("0000000000000000000000000000000000000000"));
}
