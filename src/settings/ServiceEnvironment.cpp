#include "settings/ServiceEnvironment.h"

#include "foundation/MXCommonTools.h"
#include "settings/NetworkMgr.h"
#include "settings/OfflineMgr.h"

#include <mutex>

namespace {
std::mutex g_mutex;
std::shared_ptr<ServiceEnvironment> g_environment;
} // namespace

bool ServiceEnvironment::isNetConnected() const
{
    return NetworkMgr::networkMgrInstance().isNetConnected();
}

bool ServiceEnvironment::isOffline() const
{
    return OfflineMgr::shareOfflineMgr().isOffline();
}

bool ServiceEnvironment::isUseWifi() const
{
    return MXCommonTools::isUseWifi();
}

// Seam: nobody signs in until the account subsystem exists; it answers here once built.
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
