/*
 * Picks one secret store on first use and hands that same object to later callers until it is
 * replaced. One mutex covers both the choice and the replacement, so two first callers cannot end
 * up with different stores.
 */
#include "platform/SecretStore.h"

#include "platform/FileSecretStore.h"
#include "platform/PlatformLog.h"
#include "platform/SecretServiceStore.h"

#include <mutex>

namespace platform {

namespace {

std::mutex& storeMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::shared_ptr<SecretStore>& holder()
{
    static auto* h = new std::shared_ptr<SecretStore>;
    return *h;
}

std::shared_ptr<SecretStore> choose()
{
    if (SecretServiceStore::isRunning()) {
        qCInfo(lcPlatform) << "secrets kept by the Secret Service";
        return std::make_shared<SecretServiceStore>();
    }
    qCInfo(lcPlatform) << "no Secret Service on the session bus; secrets kept in a private file";
    return std::make_shared<FileSecretStore>();
}

} // namespace

std::shared_ptr<SecretStore> SecretStore::instance()
{
    std::lock_guard lock(storeMutex());
    // A choice sticks: a Secret Service that starts later is not noticed until
    // setInstance(nullptr).
    if (!holder())
        holder() = choose();
    return holder();
}

void SecretStore::close() { SecretServiceStore::closeCalls(); }

void SecretStore::open() { SecretServiceStore::openCalls(); }

void SecretStore::setInstance(std::shared_ptr<SecretStore> store)
{
    std::lock_guard lock(storeMutex());
    // The swap leaves the old store in the parameter, which outlives the lock guard, so its
    // destructor runs unlocked.
    holder().swap(store);
}

} // namespace platform
