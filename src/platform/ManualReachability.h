#pragma once

#include "platform/Reachability.h"

#include <mutex>

namespace platform {

// A reachability that tests set by hand: offline, Wi-Fi, mobile data or unreadable flags.
class ManualReachability : public Reachability {
public:
    std::optional<Flags> defaultRouteFlags() const override;
    bool localWifiReachable() const override;

    void setFlags(std::optional<Flags> flags);
    void setLocalWifi(bool up);

    // Shorthands: no network; Wi-Fi (local Wi-Fi up as well); mobile data only.
    void setOffline();
    void setWifi();
    void setMobile();

private:
    mutable std::mutex m_mutex;
    std::optional<Flags> m_flags = Flags{};
    bool m_localWifi = false;
};

} // namespace platform
