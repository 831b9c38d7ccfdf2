#include "download/HelperThread.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Steps run in the order started, one at a time, all on the helper's one thread (not the
// caller's), which stays for later steps; a wait returns only once its own step has returned.
TEST(HelperThread, RunsTheStepsInTurnOnItsOneThreadAndWaitsForEach)
{
    std::mutex lock;
    std::vector<std::pair<int, std::thread::id>> ran;
    const auto record = [&](int step) {
        std::lock_guard<std::mutex> hold(lock);
        ran.emplace_back(step, std::this_thread::get_id());
    };
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();

    HelperThread helper;
    helper.start([&] {
        released.wait();
        record(1);
    });
    const HelperThread::Ticket second = helper.start([&] { record(2); });
    std::atomic<bool> secondWaited{false};
    std::thread waiter([&] {
        helper.wait(second);
        secondWaited = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(secondWaited) << "the wait returned while the step before it still ran";
    release.set_value();
    waiter.join();
    helper.wait(helper.start([&] { record(3); }));

    ASSERT_EQ(ran.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ran[i].first, i + 1);
        EXPECT_EQ(ran[i].second, ran[0].second);
    }
    EXPECT_NE(ran[0].second, std::this_thread::get_id());
}
