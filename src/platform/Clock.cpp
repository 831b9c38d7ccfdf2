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

namespace {

std::atomic<bool> g_sleepsCut{false};
thread_local bool t_cutAtTheEnd = false;

} // namespace

void Clock::letEndCutSleeps() { t_cutAtTheEnd = true; }

void Clock::setSleepsCut(bool cut)
{
    g_sleepsCut = cut;
    if (cut)
        shared()->wakeSleepers();
}

bool Clock::sleepCut() { return t_cutAtTheEnd && g_sleepsCut; }

} // namespace platform
