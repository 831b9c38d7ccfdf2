#include "settings/ServiceEnvironment.h"

#include "foundation/MXCommonTools.h"
#include "platform/SharedInstance.h"
#include "settings/EnforceVersionUpdatePopWin.h"
#include "settings/NetworkMgr.h"
#include "settings/OfflineMgr.h"

using EnvironmentInstance = platform::SharedInstance<ServiceEnvironment, ServiceEnvironment>;

bool ServiceEnvironment::isNetConnected() const { return NetworkMgr::networkMgrInstance()->isNetConnected(); }

bool ServiceEnvironment::isOffline() const { return OfflineMgr::shareOfflineMgr()->isOffline(); }

bool ServiceEnvironment::isUseWifi() const { return MXCommonTools::isUseWifi(); }

// Seam: nobody signs in until the account subsystem exists; it answers here once built.
QString ServiceEnvironment::loginUserName() const { return QString(); }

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
