/*
 * Answers the connectivity questions by asking the network and offline managers anew on each call,
 * and the account questions through callbacks kept in one process-wide record. Setters replace the
 * callbacks under its mutex; getters copy one out through sourceOf() and call it unlocked, so a
 * source may take its time or install another. The current environment itself sits in a shared
 * instance that can be swapped.
 */
#include "settings/ServiceEnvironment.h"

#include "foundation/MXCommonTools.h"
#include "platform/SharedInstance.h"
#include "settings/EnforceVersionUpdatePopWin.h"
#include "settings/NetworkMgr.h"
#include "settings/OfflineMgr.h"

#include <mutex>

using EnvironmentInstance = platform::SharedInstance<ServiceEnvironment, ServiceEnvironment>;

namespace {

// What the account layer answers about the signed-in user.
struct AccountSources {
    std::mutex mutex;
    std::function<QString()> userName;
    std::function<QString()> userId;
    std::function<quint32()> cloudCount;
};

// Allocated once and not deleted, so it stays usable while static objects are destroyed at exit.
AccountSources& accountSources()
{
    static auto* s = new AccountSources;
    return *s;
}

// The member pointer picks the field and fixes T: &AccountSources::cloudCount makes it quint32.
// The copy is made before the lock is released.
template <typename T> std::function<T()> sourceOf(std::function<T()> AccountSources::*member)
{
    std::lock_guard lock(accountSources().mutex);
    return accountSources().*member;
}

} // namespace

bool ServiceEnvironment::isNetConnected() const { return NetworkMgr::networkMgrInstance()->isNetConnected(); }

bool ServiceEnvironment::isOffline() const { return OfflineMgr::shareOfflineMgr()->isOffline(); }

bool ServiceEnvironment::isUseWifi() const { return MXCommonTools::isUseWifi(); }

QString ServiceEnvironment::loginUserName() const
{
    const auto source = sourceOf(&AccountSources::userName);
    // Calling an empty std::function would throw, hence the test.
    return source ? source() : QString();
}

void ServiceEnvironment::setLoginUserNameSource(std::function<QString()> source)
{
    std::lock_guard lock(accountSources().mutex);
    accountSources().userName = std::move(source);
}

QString ServiceEnvironment::loginUserID() const
{
    const auto source = sourceOf(&AccountSources::userId);
    return source ? source() : QString();
}

// Without an account layer, an account that is not a VIP holds 1000 songs in its cloud lists.
quint32 ServiceEnvironment::userCloudCount() const
{
    const auto source = sourceOf(&AccountSources::cloudCount);
    return source ? source() : 1000;
}

void ServiceEnvironment::setAccountSources(std::function<QString()> userId, std::function<quint32()> cloudCount)
{
    // Both change under one lock, yet either may be null alone: its getter then falls back by
    // itself.
    std::lock_guard lock(accountSources().mutex);
    accountSources().userId = std::move(userId);
    accountSources().cloudCount = std::move(cloudCount);
}

void ServiceEnvironment::checkForcedUpdate()
{
    EnforceVersionUpdatePopWin::enforceVersionUpdatePopWin()->popEnforceVersionUpdateWin();
}

std::shared_ptr<ServiceEnvironment> ServiceEnvironment::instance() { return EnvironmentInstance::get(); }

void ServiceEnvironment::setInstance(std::shared_ptr<ServiceEnvironment> environment)
{
    EnvironmentInstance::set(std::move(environment));
}
