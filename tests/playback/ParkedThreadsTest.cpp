#include "playback/ParkedThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

bool waitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 5000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// Tasks one after another wake the one parked thread; a task that waits holds up no other, which
// gets a thread of its own.
TEST(ParkedThreads, ATaskTakesAParkedThreadAndNeverWaitsBehindABusyOne)
{
    ParkedThreads threads;
    std::thread::id first, second;
    threads.run([&] { first = std::this_thread::get_id(); });
    ASSERT_TRUE(waitUntil([&] { return threads.idle(); }));
    threads.run([&] { second = std::this_thread::get_id(); });
    ASSERT_TRUE(waitUntil([&] { return threads.idle(); }));
    EXPECT_EQ(first, second);
    EXPECT_EQ(threads.threadCount(), 1u);

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> ranBeside{false};
    threads.run([released] { released.wait(); });
    threads.run([&] { ranBeside = true; });
    EXPECT_TRUE(waitUntil([&] { return ranBeside.load(); }));
    EXPECT_FALSE(threads.idle());
    EXPECT_EQ(threads.threadCount(), 2u);
    release.set_value();
    EXPECT_TRUE(waitUntil([&] { return threads.idle(); }));
}

// Every task handed over runs, even when the threads are told to end before they took it.
TEST(ParkedThreads, TasksHandedOverBeforeTheEndStillRun)
{
    std::atomic<int> ran{0};
    {
        ParkedThreads threads;
        for (int i = 0; i < 20; ++i)
            threads.run([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++ran;
            });
    }
    EXPECT_EQ(ran.load(), 20);
}

} // namespace
