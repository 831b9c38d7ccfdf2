/*
 * Checks the timing and threading helpers: sample average, interval counter, clocks, locked
 * counter, locks, file touch and delete, and the wake event. The interval tests run on a
 * ManualTicks clock, so they move time exactly and never sleep, while the clock test measures real
 * time. Threads get their shared state from the test's stack through a void pointer, so a test
 * waits for them before it reads the results.
 */
#include "ManualTicks.h"

#include "p2p/common/CircularAverage.h"
#include "p2p/common/Clock.h"
#include "p2p/common/LockedCounter.h"
#include "p2p/common/Locker.h"
#include "p2p/common/Thread.h"
#include "p2p/common/TickCounter.h"
#include "p2p/common/WakeEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

TEST(CircularAverageTest, KeepsTheLastSamples)
{
    common::CircularAverage avg(5);
    for (int v : {1, 2, 3})
        avg.Push(v);
    EXPECT_EQ(avg.GetAverage(), 2);
    EXPECT_FALSE(avg.IsFullCircular());
    for (int v : {4, 5, 6, 7})
        avg.Push(v);
    EXPECT_TRUE(avg.IsFullCircular());
    EXPECT_EQ(avg.GetAverage(), 5); // 3..7
    avg.Clear();
    EXPECT_EQ(avg.GetAverage(), 0);
    EXPECT_FALSE(avg.IsFullCircular());
    avg.Push(-1);
    avg.Push(-2);
    // The sum -3 over two samples is -1.5, which is cut towards zero to -1, not floored to -2.
    EXPECT_EQ(avg.GetAverage(), -1);
}

TEST(TickCounterTest, ArrivesAcrossTheClockWrapNotEarlier)
{
    // The tick value wraps to 0 after 296 ms. After 2999 ms it stands at 2703, and only the
    // unsigned difference to the start gives 2999, one short of the interval.
    ManualTicks clock(0xFFFFFFFFu - 295);
    common::TickCounter t;
    EXPECT_TRUE(t.FirstOrArrival());
    t.SetInterval(3000);
    t.Start();
    clock.Advance(2999);
    EXPECT_TRUE(t.NotArrival());
    clock.Advance(1);
    EXPECT_TRUE(t.HasArrival());
}

TEST(TickCounterTest, StartOnTickZeroStillCountsAsStarted)
{
    ManualTicks clock(0);
    common::TickCounter t;
    // A start time of 0 must not be mistaken for no start.
    t.Start();
    EXPECT_TRUE(t.IsStarted());
}

TEST(ClockTest, TicksAreMonotonicMilliseconds)
{
    // Taken before the first tick reading, as the other is after the second, so the two enclose
    // the measured span. Ticks at 10.9 and 31.0 ms read as 10 and 31, giving 21 for a true 20.1,
    // hence the one extra below.
    const auto around = std::chrono::steady_clock::now();
    const uint32_t a = GetTickCount();
    Sleep(20);
    const uint32_t elapsed = GetTickCount() - a;
    const auto outside =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - around);
    EXPECT_GE(elapsed, 20u);
    // Milliseconds: never more than the monotonic clock saw around both readings (one more for
    // their rounding down), however long a busy machine kept the thread asleep.
    EXPECT_LE(elapsed, uint32_t(outside.count()) + 1);
    EXPECT_GT(common::Now(), 16000000000000000LL); // after 2020
}

TEST(LockedCounterTest, CountsFromManyThreads)
{
    common::LockedCounter counter(0);
    EXPECT_EQ(counter.Inc(1), 1);
    EXPECT_EQ(counter.Dec(1), 0);
    struct Ctx {
        common::LockedCounter* c;
    } ctx{&counter};
    common::Thread threads[4];
    for (auto& t : threads)
        ASSERT_TRUE(t.Start(
            [](void* p) -> uint32_t {
                for (int i = 0; i < 10000; ++i)
                    static_cast<Ctx*>(p)->c->Inc(1);
                return 0;
            },
            &ctx));
    // Waiting here makes the total final: 4 threads times 10000 gives 40000, and a lost update
    // would leave less.
    for (auto& t : threads)
        EXPECT_TRUE(t.Stop(true));
    EXPECT_EQ(counter.GetValue(), 40000);
    EXPECT_FALSE(threads[0].Stop(false));
    // A thread waited for is let go: nothing is left for a stop (or the destructor) to detach.
    ASSERT_TRUE(threads[1].Start([](void*) -> uint32_t { return 0; }, nullptr));
    EXPECT_TRUE(threads[1].Wait());
    EXPECT_FALSE(threads[1].Stop(false));
}

TEST(LockerTest, UnlockerReleasesInsideALockedBlock)
{
    common::Locker lock;
    common::AutoLocker hold(lock);
    std::atomic<bool> entered{false};
    struct Ctx {
        common::Locker* lock;
        std::atomic<bool>* entered;
    } ctx{&lock, &entered};
    common::Thread other;
    {
        common::AutoUnlocker release(lock);
        other.Start(
            [](void* p) -> uint32_t {
                auto* c = static_cast<Ctx*>(p);
                common::AutoLocker l(*c->lock);
                c->entered->store(true);
                return 0;
            },
            &ctx);
        // The wait belongs inside the block: the thread can end only once it has had the lock,
        // which hold keeps outside it.
        other.Wait();
    }
    EXPECT_TRUE(entered.load());
    other.Stop(false);
}

TEST(FileFunctionsTest, TouchAndDelete)
{
    const auto path = std::filesystem::temp_directory_path() / ("p2p-touch-" + std::to_string(getpid()));
    EXPECT_FALSE(TouchFile(path.string()));
    std::ofstream(path.string()) << "x";
    // Set back five hours, so that an age under one hour afterwards can only come from the touch.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(5));
    EXPECT_TRUE(TouchFile(path.string()));
    EXPECT_LT(std::filesystem::file_time_type::clock::now() - std::filesystem::last_write_time(path),
              std::chrono::hours(1));
    EXPECT_TRUE(DeleteFile(path.string()));
    EXPECT_FALSE(DeleteFile(path.string()));
}

// A wake-up given before the wait is kept; once taken, a wait runs to its time-out.
TEST(WakeEventTest, AWakeUpIsKeptUntilTakenOnce)
{
    common::WakeEvent wake;
    wake.Set();
    // Two wake-ups before a wait count as one: the first wait takes both, so the second times out.
    wake.Set();
    EXPECT_TRUE(wake.Wait(60000));
    EXPECT_FALSE(wake.Wait(1));
    std::thread other([&] { wake.Set(); });
    EXPECT_TRUE(wake.Wait(60000));
    other.join();
}
