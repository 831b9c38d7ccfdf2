#include "platform/Clock.h"

#include "platform/SharedInstance.h"
#include "platform/SystemClock.h"

#include <atomic>

namespace platform {

using ClockInstance = SharedInstance<Clock, SystemClock>;

std::shared_ptr<Clock> Clock::shared() { return ClockInstance::get(); }

Clock::TimerId Clock::nextTimerId()
{
    static std::atomic<TimerId> next{1};
    return next++;
}

void Clock::setInstance(std::shared_ptr<Clock> clock) { ClockInstance::set(std::move(clock)); }

} // namespace platform
