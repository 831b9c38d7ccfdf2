#include "settings/ServiceEnvironment.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex g_mutex;
std::shared_ptr<ServiceEnvironment> g_environment;
} // namespace

// Seams: the answers below stand in for subsystems that are not built yet (client identity,
// connectivity poller, account); each forwards to its subsystem once that exists.
QString ServiceEnvironment::appVersion() const
{
    return QStringLiteral("1100");
}

QString ServiceEnvironment::urlplat() const
{
    return QStringLiteral("3");
}

QString ServiceEnvironment::channelFlag() const
{
    return QStringLiteral("0");
}

bool ServiceEnvironment::isNetConnected() const
{
    return true;
}

bool ServiceEnvironment::isOffline() const
{
    return false;
}

bool ServiceEnvironment::isUseWifi() const
{
    return true;
}

QString ServiceEnvironment::loginUserName() const
{
    return QString();
}

// A Linux machine has no SIM card.
QString ServiceEnvironment::carrierCountryCode() const
{
    return QString();
}

QString ServiceEnvironment::carrierNetworkCode() const
{
    return QString();
}

namespace {
std::atomic<int> g_chinaIp{0};
} // namespace

int ServiceEnvironment::storedChinaIp() const
{
    return g_chinaIp;
}

void ServiceEnvironment::saveChinaIp(int answer)
{
    g_chinaIp = answer;
}

ServiceEnvironment& ServiceEnvironment::instance()
{
    std::lock_guard lock(g_mutex);
    if (!g_environment)
        g_environment = std::make_shared<ServiceEnvironment>();
    return *g_environment;
}

void ServiceEnvironment::setInstance(std::shared_ptr<ServiceEnvironment> environment)
{
    std::lock_guard lock(g_mutex);
    g_environment = std::move(environment);
}
