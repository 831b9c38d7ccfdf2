#include "platform/NotificationCenter.h"

#include "platform/MainThread.h"
#include "support/ProcessEvents.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using platform::NotificationCenter;

TEST(NotificationCenter, DeliversSynchronouslyOnThePostingThreadWithThePayload)
{
    NotificationCenter center;
    std::thread::id seenOn;
    QVariantMap seen;
    center.addObserver("PLAY_STATE", this, [&](const QString&, const QVariantMap& info) {
        seenOn = std::this_thread::get_id();
        seen = info;
    });
    center.addObserver("OTHER", this, [&](const QString&, const QVariantMap&) { FAIL(); });

    std::thread poster([&] { center.post("PLAY_STATE", {{"state", 6}}); });
    const auto posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(seenOn, posterId);
    EXPECT_EQ(seen.value("state").toInt(), 6);
}

TEST(NotificationCenter, ObserversRemovedDuringAPostAreNotCalled)
{
    NotificationCenter center;
    int a = 0, b = 0, c = 0;
    NotificationCenter::Token tokenB = 0;
    // The first observer removes itself and the second; the third still runs.
    NotificationCenter::Token tokenA = center.addObserver("n", &a, [&](const QString&, const QVariantMap&) {
        ++a;
        center.removeObserver(tokenA);
        center.removeObserver(tokenB);
    });
    tokenB = center.addObserver("n", &b, [&](const QString&, const QVariantMap&) { ++b; });
    center.addObserver("n", &c, [&](const QString&, const QVariantMap&) { ++c; });

    center.post("n");
    center.post("n");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(center.observerCount("n"), 1);
}

TEST(NotificationCenter, RemovalByOwnerAndNameLeavesTheRest)
{
    NotificationCenter center;
    int owner = 0, calls = 0;
    center.addObserver("x", &owner, [&](const QString&, const QVariantMap&) { calls += 1; });
    center.addObserver("y", &owner, [&](const QString&, const QVariantMap&) { calls += 10; });
    center.removeObserver(&owner, "x");
    center.post("x");
    center.post("y");
    EXPECT_EQ(calls, 10);
    center.removeObserver(&owner);
    center.post("y");
    EXPECT_EQ(calls, 10);
}

TEST(NotificationCenter, RemovalWaitsForADeliveryRunningOnAnotherThread)
{
    NotificationCenter center;
    std::atomic<bool> entered{false}, finished{false};
    auto token = center.addObserver("slow", this, [&](const QString&, const QVariantMap&) {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    std::thread poster([&] { center.post("slow"); });
    while (!entered)
        std::this_thread::yield();
    center.removeObserver(token);
    EXPECT_TRUE(finished.load());
    poster.join();
}

namespace {

// Ends a main thread's wait for a worker that waits for the main thread, should the two meet:
// once the main thread has not gone on for a while, its calls are closed, which drops the
// worker's waited call. Whether it had to is the test's finding.
class DeadlockBreaker {
public:
    DeadlockBreaker()
        : m_thread([this] {
            for (int waited = 0; waited < kBreakAfterMs && !m_over; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!m_over) {
                m_broke = true;
                platform::setMainThreadClosing(true);
            }
        })
    {
    }
    ~DeadlockBreaker()
    {
        over();
        platform::setMainThreadClosing(false);
    }
    // The main thread went on; true when it did without being broken free.
    bool over()
    {
        m_over = true;
        if (m_thread.joinable())
            m_thread.join();
        return !m_broke;
    }

private:
    static constexpr int kBreakAfterMs = 5000;
    std::atomic<bool> m_over{false};
    std::atomic<bool> m_broke{false};
    std::thread m_thread;
};

} // namespace

// A handler on a worker that waits for the main thread (to recount a screen, say) while the main
// thread posts the same notification: the main thread's post does not wait for that handler, and
// the handler's call runs.
TEST(NotificationCenter, AHandlerWaitingForTheMainThreadDoesNotHoldUpAPostThere)
{
    NotificationCenter center;
    std::atomic<bool> entered{false}, ranOnMain{false};
    center.addObserver("lists", this, [&](const QString&, const QVariantMap& info) {
        if (!info.value("fromWorker").toBool())
            return;
        entered = true;
        platform::performOnMain([&] { ranOnMain = true; }, true);
    });
    std::thread poster([&] { center.post("lists", {{"fromWorker", true}}); });
    while (!entered)
        std::this_thread::yield();
    DeadlockBreaker breaker;
    center.post("lists");
    EXPECT_TRUE(breaker.over()) << "the main thread's post waited for the worker's handler";
    EXPECT_TRUE(processEventsUntil([&] { return ranOnMain.load(); }, 5000));
    poster.join();
}

// The observer goes while its handler on a worker waits for the main thread: the removal gives
// that call up instead of waiting for the handler that waits for it, and returns once the
// handler has ended.
TEST(NotificationCenter, RemovalGivesUpTheMainThreadCallsOfItsHandlerOnAnotherThread)
{
    NotificationCenter center;
    std::atomic<bool> entered{false}, finished{false}, ranOnMain{false};
    const auto token = center.addObserver("lists", this, [&](const QString&, const QVariantMap&) {
        entered = true;
        platform::performOnMain([&] { ranOnMain = true; }, true);
        finished = true;
    });
    std::thread poster([&] { center.post("lists"); });
    while (!entered)
        std::this_thread::yield();
    DeadlockBreaker breaker;
    center.removeObserver(token);
    EXPECT_TRUE(breaker.over()) << "the removal waited for a handler that waited for the main thread";
    EXPECT_TRUE(finished.load()) << "the removal returned while the handler ran";
    poster.join();
    processEventsUntil([] { return false; }, 50);
    EXPECT_FALSE(ranOnMain.load()) << "the removed observer's call ran after all";
}
