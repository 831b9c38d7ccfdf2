#include "platform/Clock.h"

#include "platform/SharedInstance.h"
#include "platform/SystemClock.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

using ClockInstance = SharedInstance<Clock, SystemClock>;

std::shared_ptr<Clock> Clock::shared() { return ClockInstance::get(); }

Clock::TimerId Clock::nextTimerId()
{
    static std::atomic<TimerId> next{1};
    return next++;
}

namespace {

std::atomic<bool> g_sleepsCut{false};
thread_local bool t_cutAtTheEnd = false;

// Every clock that has been the shared one, for as long as it lives: a thread keeps the clock it
// took while it sleeps, so a clock replaced since (a test's, or the system clock a test replaced)
// may still hold sleepers that the end has to wake.
std::mutex g_clocksMutex;
std::vector<std::weak_ptr<Clock>> g_clocks;

void remember(const std::shared_ptr<Clock>& clock)
{
    if (!clock)
        return;
    std::lock_guard lock(g_clocksMutex);
    std::erase_if(g_clocks, [](const std::weak_ptr<Clock>& c) { return c.expired(); });
    g_clocks.push_back(clock);
}

std::vector<std::shared_ptr<Clock>> clocksAlive()
{
    std::vector<std::shared_ptr<Clock>> alive{Clock::shared()};
    std::lock_guard lock(g_clocksMutex);
    for (const std::weak_ptr<Clock>& c : g_clocks)
        if (std::shared_ptr<Clock> clock = c.lock(); clock && clock != alive.front())
            alive.push_back(std::move(clock));
    return alive;
}

} // namespace

void Clock::setInstance(std::shared_ptr<Clock> clock)
{
    remember(ClockInstance::current());
    remember(clock);
    ClockInstance::set(std::move(clock));
}

bool Clock::sleepFor(qint64 delayMs, const std::stop_token& stop)
{
    // The stop wakes the sleepers to look again; the wake takes their lock, so a stop asked
    // between the sleeper's look and its wait is not missed.
    const std::stop_callback wake(stop, [this] { wakeSleepers(); });
    sleepUnless(delayMs, [&stop] { return stop.stop_requested(); });
    return !stop.stop_requested();
}

void Clock::letEndCutSleeps() { t_cutAtTheEnd = true; }

void Clock::setSleepsCut(bool cut)
{
    g_sleepsCut = cut;
    if (cut)
        for (const std::shared_ptr<Clock>& clock : clocksAlive())
            clock->wakeSleepers();
}

bool Clock::sleepCut() { return t_cutAtTheEnd && g_sleepsCut; }

} // namespace platform
