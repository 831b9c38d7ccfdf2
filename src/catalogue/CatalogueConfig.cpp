/*
 * Answers the catalogue's questions about configuration, host, salts and client codes. The server
 * configuration and the host may be replaced at run time; they sit in one State behind one mutex,
 * and whatever is left unset falls through to the application's own sources. Readers work on a
 * snapshot, so a change made during a lookup takes effect from the next one.
 */
#include "catalogue/CatalogueConfig.h"

#include "foundation/StatisticInfo.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceHost.h"

#include <QMutex>

namespace {

struct State {
    CatalogueConfig::ServerConfig server;
    QString host;
};

QMutex& stateMutex()
{
    // A function's static is built once, on first use, even when several threads arrive together.
    static QMutex mutex;
    return mutex;
}

State& state()
{
    static State s;
    return s;
}

// A copy taken under the lock, so a lookup never runs while holding it (it may fetch).
State snapshot()
{
    QMutexLocker lock(&stateMutex());
    return state();
}

QString lookup(const std::function<QString(const QString&)>& scripted,
               QString (CdnProtocol::*lookup)(const QString&) const, const QString& key)
{
    // Readiness comes before either source, so a scripted lookup is not called either while the
    // configuration is not ready.
    if (!CatalogueConfig::configReady())
        return {};
    if (scripted)
        return scripted(key);
    return (CdnProtocol::cndprotocol().get()->*lookup)(key);
}

} // namespace

void CatalogueConfig::setServerConfig(const ServerConfig& config)
{
    QMutexLocker lock(&stateMutex());
    state().server = config;
}

void CatalogueConfig::setServiceHost(const QString& host)
{
    QMutexLocker lock(&stateMutex());
    state().host = host;
}

void CatalogueConfig::reset()
{
    QMutexLocker lock(&stateMutex());
    state() = State{};
}

bool CatalogueConfig::configReady()
{
    // The function is copied out and called with the mutex free; it may therefore call
    // setServerConfig or reset itself without a deadlock.
    const auto ready = snapshot().server.ready;
    return ready ? ready() : CdnProtocol::cndprotocol()->CDNConfigPath();
}

QString CatalogueConfig::configValue(const QString& key)
{
    return lookup(snapshot().server.value, &CdnProtocol::getValueForKey, key);
}

QString CatalogueConfig::configCdn(const QString& key)
{
    return lookup(snapshot().server.cdn, &CdnProtocol::getcdnUrlForKey, key);
}

QString CatalogueConfig::configSrc(const QString& key)
{
    return lookup(snapshot().server.src, &CdnProtocol::getsrcUrlForKey, key);
}

QString CatalogueConfig::serviceHost()
{
    QString host = snapshot().host;
    if (host.isEmpty())
        host = ServiceHost::baseUrl();
    // A host ending in "//" loses both slashes, so paths given to defaultAddress need their own
    // leading "/".
    while (host.endsWith(u'/'))
        host.chop(1);
    return host;
}

QString CatalogueConfig::defaultAddress(const QString& path) { return serviceHost() + path; }

QString CatalogueConfig::setting(const QString& key, const QString& defaultValue)
{
    return ConfigProtocol::secretText(key, defaultValue);
}

QString CatalogueConfig::channelFlag() { return StatisticInfo::channelFlag(); }

QString CatalogueConfig::urlplat() { return StatisticInfo::urlplat(); }
