#include "platform/Clock.h"
#include "platform/HandedOff.h"
#include "platform/ManualClock.h"
#include "platform/SystemClock.h"

#include "support/ProcessEvents.h"

#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <stop_token>
#include <gtest/gtest.h>
#include <thread>

using platform::ManualClock;

namespace {

// Its first reading waits until the test lets it go, so that the test can replace it meanwhile.
class GatedClock : public ManualClock {
public:
    GatedClock(QSemaphore& entered, QSemaphore& resume)
        : ManualClock(5000)
        , m_entered(entered)
        , m_resume(resume)
    {
    }
    qint64 nowMs() const override
    {
        m_entered.release();
        m_resume.acquire();
        return ManualClock::nowMs();
    }

private:
    QSemaphore& m_entered;
    QSemaphore& m_resume;
};

} // namespace

TEST(ManualClock, FiresDueCallbacksInOrderOfDueTime)
{
    ManualClock clock(1000);
    QObject context;
    std::vector<int> fired;
    clock.schedule(300, &context, [&] { fired.push_back(3); });
    clock.schedule(100, &context, [&] { fired.push_back(1); });
    const auto cancelled = clock.schedule(200, &context, [&] { fired.push_back(2); });
    clock.schedule(100, nullptr, [&] { fired.push_back(11); });
    clock.cancel(cancelled);

    clock.advance(99);
    EXPECT_TRUE(fired.empty());
    clock.advance(1);
    EXPECT_EQ(fired, (std::vector<int>{1, 11}));
    clock.advance(1000);
    EXPECT_EQ(fired, (std::vector<int>{1, 11, 3}));
    EXPECT_EQ(clock.nowMs(), 1000 + 1100);
    EXPECT_EQ(clock.monotonicMs(), 1100);
}

TEST(ManualClock, ACallbackMayScheduleAnotherWithinTheSameAdvance)
{
    ManualClock clock;
    QObject context;
    int ticks = 0;
    std::function<void()> tick = [&] {
        ++ticks;
        clock.schedule(1000, &context, tick);
    };
    clock.schedule(1000, &context, tick);
    clock.advance(5000);
    EXPECT_EQ(ticks, 5);
}

TEST(ManualClock, CallbacksOfADestroyedContextAreDropped)
{
    ManualClock clock;
    bool fired = false;
    {
        QObject context;
        clock.schedule(10, &context, [&] { fired = true; });
    }
    clock.advance(10);
    EXPECT_FALSE(fired);
}

TEST(ManualClock, ASleepingWorkerWakesOnlyWhenItsTimeComes)
{
    ManualClock clock;
    std::atomic<bool> woke{false};
    std::thread worker([&] {
        clock.sleepFor(5000);
        woke = true;
    });
    // A second sleeper due a millisecond earlier: its waking, by the same advance, shows that the
    // advance has been seen by every sleeper.
    std::thread earlier([&] { clock.sleepFor(4999); });
    while (clock.sleepingThreads() < 2)
        std::this_thread::yield();
    clock.advance(4999);
    earlier.join();
    EXPECT_EQ(clock.sleepingThreads(), 1);
    EXPECT_FALSE(woke.load());
    clock.advance(1);
    worker.join();
    EXPECT_TRUE(woke.load());
}

// The owner of a sleeping worker ends it: the pause ends at once on either clock, and one asked
// to stop before it begins does not begin. A stop never asked leaves the pause its whole time.
TEST(Clock, AStopEndsASleepAtOnce)
{
    ManualClock manual;
    platform::SystemClock system;
    for (platform::Clock* clock : {static_cast<platform::Clock*>(&manual), static_cast<platform::Clock*>(&system)}) {
        std::stop_source stop;
        std::atomic<bool> sleptWhole{true};
        std::thread worker([&] { sleptWhole = clock->sleepFor(3600000, stop.get_token()); });
        while (clock == &manual && manual.sleepingThreads() == 0)
            std::this_thread::yield();
        stop.request_stop();
        worker.join();
        EXPECT_FALSE(sleptWhole.load());
        EXPECT_FALSE(clock->sleepFor(3600000, stop.get_token()));
    }
    std::stop_source never;
    std::atomic<bool> sleptWhole{false};
    std::thread worker([&] { sleptWhole = manual.sleepFor(1000, never.get_token()); });
    while (manual.sleepingThreads() == 0)
        std::this_thread::yield();
    manual.advance(999);
    EXPECT_EQ(manual.sleepingThreads(), 1);
    manual.advance(1);
    worker.join();
    EXPECT_TRUE(sleptWhole.load());
}

TEST(SystemClock, ScheduledCallbackRunsOnTheMainLoopAndCancelStopsIt)
{
    const auto clock = platform::Clock::shared();
    QObject context;
    bool fired = false, cancelledFired = false;
    clock->schedule(1, &context, [&] { fired = true; });
    const auto id = clock->schedule(1, &context, [&] { cancelledFired = true; });
    clock->cancel(id);
    // Timers fire in the order they fall due: once a later one has fired, the cancelled one had
    // its turn.
    bool laterFired = false;
    clock->schedule(20, &context, [&] { laterFired = true; });
    EXPECT_TRUE(processEventsUntil([&] { return fired && laterFired; }));
    EXPECT_FALSE(cancelledFired);
    EXPECT_GT(clock->nowMs(), 1600000000000LL);
}

TEST(SystemClock, CancelReachesATimerWhoseThreadHasNotStartedItYet)
{
    platform::SystemClock clock;
    QThread worker;
    worker.start();
    auto* context = new QObject;
    context->moveToThread(&worker);

    // The worker is kept busy, so the timer is still waiting to be created there when cancelled.
    QSemaphore busy;
    QMetaObject::invokeMethod(context, platform::handOff([&] { busy.acquire(); }));
    std::atomic<bool> fired{false};
    clock.cancel(clock.schedule(0, context, [&] { fired = true; }));
    std::atomic<bool> later{false};
    clock.schedule(20, context, [&] { later = true; });
    busy.release();

    EXPECT_TRUE(processEventsUntil([&] { return later.load(); }));
    EXPECT_FALSE(fired.load());
    context->deleteLater();
    worker.quit();
    worker.wait();
}

TEST(ManualClock, AnIdKeptFromAnotherClockCancelsNothingHere)
{
    ManualClock first, second;
    QObject context;
    bool fired = false;
    const auto stale = first.schedule(10, &context, [] {});
    second.schedule(10, &context, [&] { fired = true; });
    second.cancel(stale);
    second.advance(10);
    EXPECT_TRUE(fired);
}

TEST(Clock, AClockInUseOutlivesItsReplacement)
{
    QSemaphore entered, resume;
    platform::Clock::setInstance(std::make_shared<GatedClock>(entered, resume));
    qint64 read = 0;
    std::thread reader([&] { read = platform::Clock::shared()->nowMs(); });
    entered.acquire();
    platform::Clock::setInstance(nullptr);
    resume.release();
    reader.join();
    EXPECT_EQ(read, 5000);
}
