/*
 * Hands every caller the same libcurl share handle, through a shared_ptr guarded by a mutex, and
 * lets libcurl lock the shared data through callbacks into that object.
 */
#include "settings/SharedConnections.h"

#include "settings/SettingsLog.h"

#include <curl/curl.h>

namespace {
std::mutex g_currentMutex;
std::shared_ptr<SharedConnections> g_current;

void lockShared(CURL*, curl_lock_data data, curl_lock_access, void* self)
{
    static_cast<SharedConnections*>(self)->lockFor(int(data)).lock();
}

void unlockShared(CURL*, curl_lock_data data, void* self)
{
    static_cast<SharedConnections*>(self)->lockFor(int(data)).unlock();
}
} // namespace

// With more than eight kinds, lockFor() would fold two onto one mutex (0 and 8, say), and a thread
// holding one could block itself on the other.
static_assert(CURL_LOCK_DATA_LAST <= 8, "a lock for every kind of shared data");

std::shared_ptr<SharedConnections> SharedConnections::current()
{
    std::lock_guard<std::mutex> l(g_currentMutex);
    if (!g_current)
        g_current = std::make_shared<SharedConnections>();
    return g_current;
}

void SharedConnections::drop()
{
    // Declared before the guard and so destroyed after it: when this was the last reference, the
    // connections close with the mutex already released.
    std::shared_ptr<SharedConnections> dropped;
    std::lock_guard<std::mutex> l(g_currentMutex);
    dropped = std::move(g_current);
}

SharedConnections::SharedConnections()
    : m_share(curl_share_init())
{
    if (!m_share) {
        qCWarning(lcSettings, "no share handle: connections are not kept between transfers");
        return;
    }
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &lockShared);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &unlockShared);
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

SharedConnections::~SharedConnections()
{
    if (m_share && curl_share_cleanup(m_share) != CURLSHE_OK)
        qCWarning(lcSettings, "kept connections could not be closed: a transfer still uses them");
}
