/*
 * Holds route flags and a local Wi-Fi state in memory, and answers the two queries from whatever
 * the setters last stored. One mutex guards both fields, so readers and setters may be on
 * different threads.
 */
#include "platform/ManualReachability.h"

namespace platform {

std::optional<Reachability::Flags> ManualReachability::defaultRouteFlags() const
{
    std::lock_guard lock(m_mutex);
    return m_flags;
}

bool ManualReachability::localWifiReachable() const
{
    std::lock_guard lock(m_mutex);
    return m_localWifi;
}

void ManualReachability::setFlags(std::optional<Flags> flags)
{
    std::lock_guard lock(m_mutex);
    m_flags = flags;
}

void ManualReachability::setLocalWifi(bool up)
{
    std::lock_guard lock(m_mutex);
    m_localWifi = up;
}

void ManualReachability::setOffline()
{
    std::lock_guard lock(m_mutex);
    // A present but default Flags value, distinct from the empty optional that setFlags can store.
    m_flags = Flags{};
    m_localWifi = false;
}

void ManualReachability::setWifi()
{
    std::lock_guard lock(m_mutex);
    m_flags = Flags{true, false, false};
    m_localWifi = true;
}

void ManualReachability::setMobile()
{
    std::lock_guard lock(m_mutex);
    m_flags = Flags{true, false, true};
    m_localWifi = false;
}

} // namespace platform
