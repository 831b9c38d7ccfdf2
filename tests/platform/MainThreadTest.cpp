#include "platform/MainThread.h"

#include "platform/HeldLock.h"
#include "platform/MainCallCut.h"
#include "support/ProcessEvents.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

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

// Scopes and held locks nest: a cut of any scope open on the thread is seen inside the ones opened
// within it, and closing the inner one leaves the outer one as it was.
TEST(MainThread, ScopesAndHeldLocksNestOnTheirThread)
{
    platform::MainCallCut outer;
    platform::MainCallCut inner;
    EXPECT_FALSE(platform::MainCallCut::cutHere());
    EXPECT_EQ(platform::HeldLock::innermost(), nullptr);
    {
        const platform::MainCallCut::Scope outerScope(outer);
        const platform::HeldLock outerLock("outer");
        {
            const platform::MainCallCut::Scope innerScope(inner);
            const platform::HeldLock innerLock("inner");
            EXPECT_FALSE(platform::MainCallCut::cutHere());
            EXPECT_STREQ(platform::HeldLock::innermost(), "inner");
            outer.cut();
            EXPECT_TRUE(platform::MainCallCut::cutHere());
            // Another thread opened none.
            std::thread([] { EXPECT_FALSE(platform::MainCallCut::cutHere()); }).join();
        }
        EXPECT_TRUE(platform::MainCallCut::cutHere());
        EXPECT_STREQ(platform::HeldLock::innermost(), "outer");
    }
    EXPECT_FALSE(platform::MainCallCut::cutHere());
    EXPECT_EQ(platform::HeldLock::innermost(), nullptr);
}

// A thread's first scope and held lock wait for no library that another thread is loading: the
// loader runs a library's constructors under the lock that registering a thread-local's
// destructor takes, and at start the main thread's first scope came while a pool thread loaded
// libcurl. Here a library's constructor holds its load until the probe has had its time.
TEST(MainThread, AThreadsFirstScopeAndHeldLockWaitForNoLibraryLoad)
{
    int entered[2];
    int release[2];
    ASSERT_EQ(::pipe(entered), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::promise<void> go;
    std::atomic<bool> probed{false};
    // Started before the load: a new thread's own set-up may wait for the loader too.
    std::thread probe([&probed, started = go.get_future()] {
        started.wait();
        platform::MainCallCut cut;
        const platform::MainCallCut::Scope scope(cut);
        const platform::HeldLock held("the probe's lock");
        probed = true;
    });
    qputenv("MUBIX_TEST_LOAD_HOLD", QByteArray::number(entered[1]) + ',' + QByteArray::number(release[0]));
    const QByteArray library = (QCoreApplication::applicationDirPath() + "/libtest_load_held_library.so").toLocal8Bit();
    void* handle = nullptr;
    std::thread loader([&] {
        handle = ::dlopen(library.constData(), RTLD_NOW | RTLD_LOCAL);
        ::close(entered[1]); // a load that failed wakes the wait below at once
    });
    pollfd ready{entered[0], POLLIN, 0};
    char byte = 0;
    const bool loadHeld = ::poll(&ready, 1, 20000) == 1 && ::read(entered[0], &byte, 1) == 1;
    go.set_value();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!probed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool probedWhileHeld = probed;
    ::close(release[1]); // ends the constructor's wait
    loader.join();
    probe.join();
    qunsetenv("MUBIX_TEST_LOAD_HOLD");
    if (handle)
        ::dlclose(handle);
    ::close(entered[0]);
    ::close(release[0]);
    ASSERT_TRUE(loadHeld) << library.constData() << " was not loaded";
    EXPECT_TRUE(probedWhileHeld);
}
