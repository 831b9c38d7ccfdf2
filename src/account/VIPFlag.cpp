/*
 * Creates the shared VIP record on first request and hands out that same one until reset() drops
 * it.
 */
#include "account/VIPFlag.h"

namespace {

std::mutex& holderMutex()
{
    // Never freed, so threads still running during static teardown can lock it.
    static auto* m = new std::mutex;
    return *m;
}

std::shared_ptr<VIPFlag>& holder()
{
    static auto* h = new std::shared_ptr<VIPFlag>;
    return *h;
}

} // namespace

std::shared_ptr<VIPFlag> VIPFlag::CurVIPFlag()
{
    std::lock_guard lock(holderMutex());
    if (!holder())
        holder() = std::make_shared<VIPFlag>();
    return holder();
}

void VIPFlag::reset()
{
    // Declared before the lock, so the old record is released after the mutex.
    std::shared_ptr<VIPFlag> dropped;
    std::lock_guard lock(holderMutex());
    dropped.swap(holder());
}

QString VIPFlag::userOutTime() const
{
    std::lock_guard lock(m_lock);
    return m_userOutTime;
}

void VIPFlag::setUserOutTime(const QString& time)
{
    std::lock_guard lock(m_lock);
    m_userOutTime = time;
}
