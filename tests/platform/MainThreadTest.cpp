#include "platform/MainThread.h"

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
