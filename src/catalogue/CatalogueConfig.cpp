#include "catalogue/CatalogueConfig.h"

#include <QMutex>

namespace {

struct State {
    CatalogueConfig::ServerConfig server;
    QString host;
    std::function<QString(const QString&, const QString&)> settings;
    QString channel;
};

QMutex& stateMutex()
{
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

QString lookup(const std::function<QString(const QString&)>& fn, const QString& key)
{
    if (!CatalogueConfig::configReady() || !fn)
        return {};
    return fn(key);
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

void CatalogueConfig::setSettingsReader(
    std::function<QString(const QString&, const QString&)> reader)
{
    QMutexLocker lock(&stateMutex());
    state().settings = std::move(reader);
}

void CatalogueConfig::setChannelFlag(const QString& channel)
{
    QMutexLocker lock(&stateMutex());
    state().channel = channel;
}

void CatalogueConfig::reset()
{
    QMutexLocker lock(&stateMutex());
    state() = State{};
}

bool CatalogueConfig::configReady()
{
    const auto ready = snapshot().server.ready;
    return ready && ready();
}

QString CatalogueConfig::configValue(const QString& key)
{
    return lookup(snapshot().server.value, key);
}

QString CatalogueConfig::configCdn(const QString& key)
{
    return lookup(snapshot().server.cdn, key);
}

QString CatalogueConfig::configSrc(const QString& key)
{
    return lookup(snapshot().server.src, key);
}

QString CatalogueConfig::serviceHost()
{
    QString host = snapshot().host;
    if (host.isEmpty())
        host = qEnvironmentVariable("MUBIX_SERVICE");
    if (host.isEmpty())
        host = QStringLiteral("http://127.0.0.1:8090");
    while (host.endsWith(u'/'))
        host.chop(1);
    return host;
}

QString CatalogueConfig::defaultAddress(const QString& path)
{
    return serviceHost() + path;
}

QString CatalogueConfig::setting(const QString& key, const QString& defaultValue)
{
    const auto reader = snapshot().settings;
    return reader ? reader(key, defaultValue) : defaultValue;
}

QString CatalogueConfig::channelFlag()
{
    return snapshot().channel;
}
