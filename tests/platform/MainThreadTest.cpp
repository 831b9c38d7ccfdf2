#include "platform/MainThread.h"

#include "platform/HeldLock.h"
#include "support/ProcessEvents.h"

#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using platform::performOnMain;

TEST(MainThread, RunsInlineOnTheMainThreadEvenWhenWaiting)
{
    bool ran = false;
    performOnMain([&] { ran = true; }, true);
    EXPECT_TRUE(ran);
    performOnMain([&] { ran = false; }, false);
    EXPECT_FALSE(ran);
}

TEST(MainThread, WaitingCallFromAWorkerRunsOnTheMainThreadBeforeReturning)
{
    QThread* mainThread = QThread::currentThread();
    std::atomic<bool> onMain{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        EXPECT_FALSE(platform::isMainThread());
        performOnMain([&] { onMain = QThread::currentThread() == mainThread; }, true);
        EXPECT_TRUE(onMain.load());
        returned = true;
    });
    EXPECT_TRUE(processEventsUntil([&] { return returned.load(); }));
    // A call that never came is dropped, so the join cannot hang the run.
    platform::setMainThreadClosing(true);
    worker.join();
    platform::setMainThreadClosing(false);
    EXPECT_TRUE(onMain.load());
}

// At the application's end the main loop delivers no more calls, while the end waits for worker
// threads: a worker waiting for a call goes on without it, and one asking later does not wait.
TEST(MainThread, WaitingCallsAreDroppedOnceTheMainThreadCloses)
{
    std::atomic<int> ran{0};
    const auto call = [&ran] {
        return std::async(std::launch::async, [&ran] { performOnMain([&ran] { ++ran; }, true); });
    };
    auto waiting = call();
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "the call waits while the main loop does not run";

    platform::setMainThreadClosing(true);
    const bool released = waiting.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    auto late = call();
    const bool lateReturned = late.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    platform::setMainThreadClosing(false);
    // A failure lets the calls run, so that the futures can end.
    processEventsUntil([&] { return ran == 2; }, released && lateReturned ? 100 : 10000);
    EXPECT_TRUE(released) << "a waiting worker held up the end";
    EXPECT_TRUE(lateReturned) << "a call asked for after the end waited";
    EXPECT_EQ(ran.load(), 0) << "a dropped call ran after all";
}

TEST(MainThread, QueuedCallFromAWorkerRunsLaterOnTheMainLoop)
{
    std::atomic<bool> ran{false};
    std::thread worker([&] { performOnMain([&] { ran = true; }, false); });
    worker.join();
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(processEventsUntil([&] { return ran.load(); }));
}

// A thread that holds what the main thread may wait for (a lock registered as such) and waits for
// the main thread would wait for good once the main thread waits for it: under the tests such a
// wait ends the process at once, naming the lock, whether or not the two meet this time.
TEST(MainThread, AWaitedCallUnderAHeldLockFailsAtOnceNamingIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto waitUnderLock = [] {
        std::thread worker([] {
            const platform::HeldLock held("the test's lock");
            performOnMain([] {}, true);
        });
        // A call that is waited for is run, so that a process that did not end goes on.
        processEventsUntil([] { return false; }, 200);
        worker.join();
    };
    EXPECT_DEATH(waitUnderLock(), "a waited call to the main thread from a thread that holds the test's lock");
}
