/*
 * Answers from the default route's flags and hands out one shared instance, a KernelReachability
 * unless another is installed.
 */
#include "platform/Reachability.h"

#include "platform/KernelReachability.h"
#include "platform/SharedInstance.h"

namespace platform {

bool Reachability::onMobileData() const
{
    const auto flags = defaultRouteFlags();
    // Flags that could not be read count as not mobile.
    return flags && flags->wwan;
}

using ReachabilityInstance = SharedInstance<Reachability, KernelReachability>;

std::shared_ptr<Reachability> Reachability::shared() { return ReachabilityInstance::get(); }

void Reachability::setInstance(std::shared_ptr<Reachability> reachability)
{
    ReachabilityInstance::set(std::move(reachability));
}

} // namespace platform
