#include "platform/Reachability.h"

#include "platform/KernelReachability.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_reachabilityMutex;
std::shared_ptr<Reachability> g_reachability;
} // namespace

std::shared_ptr<Reachability> Reachability::shared()
{
    std::lock_guard lock(g_reachabilityMutex);
    if (!g_reachability)
        g_reachability = std::make_shared<KernelReachability>();
    return g_reachability;
}

Reachability& Reachability::instance()
{
    return *shared();
}

void Reachability::setInstance(std::shared_ptr<Reachability> reachability)
{
    std::lock_guard lock(g_reachabilityMutex);
    g_reachability = std::move(reachability);
}

} // namespace platform
