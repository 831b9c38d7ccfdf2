/*
 * Holds the login flags as separate atomics and the login name behind a mutex.
 */
#include "account/LoginFlags.h"

#include <mutex>

std::atomic<bool> isLoginSucceed{false};
std::atomic<bool> isStartLogin{false};
std::atomic<bool> g_isautologiin{false};
std::atomic<bool> netCollectionListMusicIsPlayed{false};

namespace {

std::mutex& nameMutex()
{
    // Created at first use and never destroyed, so threads still running at process exit can lock
    // it.
    static auto* m = new std::mutex;
    return *m;
}

QString& g_userLonginName()
{
    static auto* name = new QString;
    return *name;
}

} // namespace

QString LoginFlags::userLonginName()
{
    std::lock_guard lock(nameMutex());
    // The returned copy is made before the lock is released.
    return g_userLonginName();
}

void LoginFlags::setUserLonginName(const QString& name)
{
    std::lock_guard lock(nameMutex());
    g_userLonginName() = name;
}

void LoginFlags::reset()
{
    // Each flag is cleared on its own; another thread may see some cleared and others not yet.
    isLoginSucceed = false;
    isStartLogin = false;
    g_isautologiin = false;
    netCollectionListMusicIsPlayed = false;
    setUserLonginName(QString());
}
