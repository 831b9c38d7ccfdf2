#include "platform/MainThread.h"

#include "support/ProcessEvents.h"

#include <QThread>
#include <atomic>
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
    worker.join();
    EXPECT_TRUE(onMain.load());
}

TEST(MainThread, QueuedCallFromAWorkerRunsLaterOnTheMainLoop)
{
    std::atomic<bool> ran{false};
    std::thread worker([&] { performOnMain([&] { ran = true; }, false); });
    worker.join();
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(processEventsUntil([&] { return ran.load(); }));
}
