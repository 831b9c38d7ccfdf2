#include "platform/Clock.h"

#include "platform/SystemClock.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_clockMutex;
std::shared_ptr<Clock> g_clock;
} // namespace

std::shared_ptr<Clock> Clock::shared()
{
    std::lock_guard lock(g_clockMutex);
    if (!g_clock)
        g_clock = std::make_shared<SystemClock>();
    return g_clock;
}

Clock& Clock::instance()
{
    return *shared();
}

void Clock::setInstance(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

} // namespace platform
