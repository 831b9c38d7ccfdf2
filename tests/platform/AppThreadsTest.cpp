#include "platform/AppThreads.h"

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ManualClock.h"
#include "support/ProcessEvents.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// The clock of each case, put back afterwards.
struct ClockInUse {
    explicit ClockInUse(std::shared_ptr<platform::Clock> clock) { platform::Clock::setInstance(std::move(clock)); }
    ~ClockInUse() { platform::Clock::setInstance(nullptr); }
};

} // namespace

// The end joins its threads wherever they are: asleep on the clock for a minute (the real clock, or
// a test's that nobody moves, or a clock replaced since the thread took it), or waiting for a call
// on a main thread that no longer turns.
TEST(AppThreads, TheEndJoinsThreadsAsleepOrWaitingForTheMainThread)
{
    enum Sleep { OnTheSystemClock, OnAManualClock, OnAClockReplacedSince };
    for (const Sleep sleep : {OnTheSystemClock, OnAManualClock, OnAClockReplacedSince}) {
        SCOPED_TRACE(sleep);
        const ClockInUse clock(sleep == OnTheSystemClock
                                   ? nullptr
                                   : std::shared_ptr<platform::Clock>(std::make_shared<platform::ManualClock>()));
        std::atomic<int> ended{0};
        std::atomic<bool> asleep{false};
        ASSERT_TRUE(platform::AppThreads::start([&] {
            const std::shared_ptr<platform::Clock> taken = platform::Clock::shared();
            asleep = true;
            taken->sleepFor(60000);
            ++ended;
        }));
        ASSERT_TRUE(platform::AppThreads::start([&] {
            platform::performOnMain([] {}, true);
            ++ended;
        }));
        while (!asleep)
            std::this_thread::yield();
        if (sleep == OnAClockReplacedSince)
            platform::Clock::setInstance(std::make_shared<platform::ManualClock>());
        platform::AppThreads::joinAll();
        EXPECT_EQ(ended, 2);
        EXPECT_EQ(platform::AppThreads::count(), 0);
        EXPECT_FALSE(platform::mainThreadClosing()) << "the main thread stays closed after the end";
    }
}

// Only the threads the end joins have their sleeps cut: another owner's thread sleeps on.
TEST(AppThreads, TheEndLeavesTheSleepsOfOtherThreadsWhole)
{
    const auto manual = std::make_shared<platform::ManualClock>();
    const ClockInUse clock(manual);
    std::atomic<bool> woke{false};
    std::thread other([&] {
        platform::Clock::shared()->sleepFor(1000);
        woke = true;
    });
    ASSERT_TRUE(platform::AppThreads::start([] { platform::Clock::shared()->sleepFor(1000); }));
    ASSERT_TRUE(processEventsUntil([&] { return manual->sleepingThreads() == 2; }));
    platform::AppThreads::joinAll();
    EXPECT_EQ(manual->sleepingThreads(), 1);
    EXPECT_FALSE(woke);
    manual->advance(1000);
    other.join();
}

// While the end joins, a thread asks for another: it is refused, so the join cannot chase new
// threads; afterwards (a later run in the same process) threads start again, and their sleeps
// are whole.
TEST(AppThreads, NoThreadStartsWhileTheEndJoinsAndThreadsStartAgainAfter)
{
    std::atomic<int> refused{-1};
    ASSERT_TRUE(platform::AppThreads::start([&] {
        platform::performOnMain([] {}, true); // released by the end
        refused = platform::AppThreads::start([] {}) ? 0 : 1;
    }));
    platform::AppThreads::joinAll();
    EXPECT_EQ(refused, 1);

    const ClockInUse clock(std::make_shared<platform::ManualClock>());
    std::atomic<bool> woke{false};
    ASSERT_TRUE(platform::AppThreads::start([&] {
        platform::Clock::shared()->sleepFor(1000);
        woke = true;
    }));
    auto* manual = static_cast<platform::ManualClock*>(platform::Clock::shared().get());
    ASSERT_TRUE(processEventsUntil([&] { return manual->sleepingThreads() == 1; }));
    EXPECT_FALSE(woke);
    manual->advance(1000);
    EXPECT_TRUE(processEventsUntil([&] { return woke.load(); }));
    platform::AppThreads::joinAll();
}
