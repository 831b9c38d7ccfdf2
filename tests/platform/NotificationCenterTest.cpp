#include "platform/NotificationCenter.h"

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
