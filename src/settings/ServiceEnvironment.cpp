#include "settings/ServiceEnvironment.h"

#include <mutex>

namespace {
std::mutex g_mutex;
std::shared_ptr<ServiceEnvironment> g_environment;
} // namespace

// Seams: the answers below stand in for the connectivity poller and the account subsystem, which
// are not built yet; each forwards to its subsystem once that exists.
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
