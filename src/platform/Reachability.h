#pragma once

#include <memory>
#include <optional>

namespace platform {

// Reachability of the network, the stand-in for the tablet's reachability flags: what the route
// to the IPv4 zero address (the default route) goes over, and whether local Wi-Fi is up.
class Reachability {
public:
    struct Flags {
        bool reachable = false;
        bool connectionRequired = false;
        bool wwan = false; // the route goes over the mobile data network
    };

    // The change notification: posted, without a payload, each time the network comes or goes or
    // changes its kind (posted by the network-state poller, which watches the flags).
    static constexpr const char* kChangedNotification = "kNetworkReachabilityChangedNotification";

    virtual ~Reachability() = default;

    // The flags of the default route; nullopt when they cannot be read.
    virtual std::optional<Flags> defaultRouteFlags() const = 0;
    // Whether a Wi-Fi link of this machine is up.
    virtual bool localWifiReachable() const = 0;
    // Whether the default route goes over the mobile data network (false when unknown).
    bool onMobileData() const;

    // Tests install a ManualReachability; nullptr restores the kernel's view.
    static void setInstance(std::shared_ptr<Reachability> reachability);
    static std::shared_ptr<Reachability> shared();
};

} // namespace platform
