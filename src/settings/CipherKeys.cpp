/*
 * Looks up a built-in byte string by name and hands it to ConfigProtocol as the default for that
 * name.
 */
#include "settings/CipherKeys.h"

#include "settings/ConfigProtocol.h"

#include <QHash>

namespace {

const QHash<QString, QByteArray>& defaults()
{
    // Built once on the first call and not changed afterwards, so the iterator taken in value
    // stays valid.
    static const QHash<QString, QByteArray> table{
        {QStringLiteral("DesImageUrlKey"), QByteArray::fromHex("8e7da09b6cf3514a")},
        {QStringLiteral("DesImageUrlIv"), QByteArray::fromHex("c6d85e7f29b04ad1")},
        {QStringLiteral("DesUserInfoKey"), QByteArray::fromHex("a7b19e5c38f6d2e0")},
        {QStringLiteral("DesUserInfoIv"), QByteArray::fromHex("e94c07d2b85f61a3")},
        {QStringLiteral("DesStringKey"), QByteArray("90817263")},
        {QStringLiteral("MonitorSignKey"), QByteArray("BcDwe#4978")},
    };
    return table;
}

} // namespace

QByteArray CipherKeys::value(const QString& name)
{
    // An unknown name returns here, before the settings are asked.
    const auto builtIn = defaults().constFind(name);
    if (builtIn == defaults().constEnd())
        return {};
    return ConfigProtocol::secretBytes(name, *builtIn);
}
