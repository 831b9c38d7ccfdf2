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
// a test's that nobody moves, or a clock replaced since the thread took it), or waiting for a
// thread of their own that waits for a call on a main thread that no longer turns (a job may not
// wait for the main thread itself).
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
            std::thread helper([] { platform::performOnMain([] {}, true); });
            helper.join();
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
        std::thread helper([] { platform::performOnMain([] {}, true); }); // released by the end
        helper.join();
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

// The main thread joins the jobs: a job that waited for a call there could wait for a main thread
// that waits for it. Under the tests such a wait ends the process at once, naming the job, whether
// or not the two meet this time.
TEST(AppThreads, AWaitedCallToTheMainThreadFromAJobFailsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto waitFromAJob = [] {
        ASSERT_TRUE(platform::AppThreads::start([] { platform::performOnMain([] {}, true); }));
        // A call that is waited for is run, so that a process that did not end goes on.
        processEventsUntil([] { return false; }, 200);
        platform::AppThreads::joinAll();
    };
    EXPECT_DEATH(waitFromAJob(), "a waited call to the main thread from a thread that holds a job of AppThreads");
}

// A job posts in place of such a wait (performOnMainUnlessClosed): the call is dropped, as a waited
// one would be, when the end finds it still queued or the job posts it while the end joins; a call
// of a later run goes through.
TEST(AppThreads, TheEndDropsTheCallsPostedInPlaceOfAWaitThatHaveNotRun)
{
    std::atomic<int> ran{0};
    std::atomic<bool> posted{false};
    ASSERT_TRUE(platform::AppThreads::start([&] {
        platform::performOnMainUnlessClosed([&] { ++ran; });
        posted = true;
    }));
    ASSERT_TRUE(platform::AppThreads::start([&] {
        while (!platform::mainThreadClosing())
            std::this_thread::yield();
        platform::performOnMainUnlessClosed([&] { ++ran; });
    }));
    while (!posted)
        std::this_thread::yield();
    platform::AppThreads::joinAll();
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(ran, 0);

    ASSERT_TRUE(platform::AppThreads::start([&] { platform::performOnMainUnlessClosed([&] { ++ran; }); }));
    EXPECT_TRUE(processEventsUntil([&] { return ran == 1; }));
    platform::AppThreads::joinAll();
}
