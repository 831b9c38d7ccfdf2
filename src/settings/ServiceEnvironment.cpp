#include "settings/ServiceEnvironment.h"

#include "foundation/MXCommonTools.h"
#include "platform/SharedInstance.h"
#include "settings/EnforceVersionUpdatePopWin.h"
#include "settings/NetworkMgr.h"
#include "settings/OfflineMgr.h"

#include <mutex>

using EnvironmentInstance = platform::SharedInstance<ServiceEnvironment, ServiceEnvironment>;

namespace {

struct NameSource {
    std::mutex mutex;
    std::function<QString()> source;
};

NameSource& nameSource()
{
    static auto* s = new NameSource;
    return *s;
}

} // namespace

bool ServiceEnvironment::isNetConnected() const { return NetworkMgr::networkMgrInstance()->isNetConnected(); }

bool ServiceEnvironment::isOffline() const { return OfflineMgr::shareOfflineMgr()->isOffline(); }

bool ServiceEnvironment::isUseWifi() const { return MXCommonTools::isUseWifi(); }

QString ServiceEnvironment::loginUserName() const
{
    std::function<QString()> source;
    {
        std::lock_guard lock(nameSource().mutex);
        source = nameSource().source;
    }
    return source ? source() : QString();
}

void ServiceEnvironment::setLoginUserNameSource(std::function<QString()> source)
{
    std::lock_guard lock(nameSource().mutex);
    nameSource().source = std::move(source);
}

QString ServiceEnvironment::loginUserID() const { return QString(); }

// An account that is not a VIP holds 1000 songs in its cloud lists.
quint32 ServiceEnvironment::userCloudCount() const { return 1000; }

void ServiceEnvironment::checkForcedUpdate()
{
    EnforceVersionUpdatePopWin::enforceVersionUpdatePopWin()->popEnforceVersionUpdateWin();
}

std::shared_ptr<ServiceEnvironment> ServiceEnvironment::instance() { return EnvironmentInstance::get(); }

void ServiceEnvironment::setInstance(std::shared_ptr<ServiceEnvironment> environment)
{
    EnvironmentInstance::set(std::move(environment));
}
