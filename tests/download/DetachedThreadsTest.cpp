#include "download/DetachedThreads.h"
#include "platform/AppThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

// The count of the running steps is shared with their threads: an owner that goes away (its
// memory reused at once) while a step is still leaving its count leaves that step nothing freed to
// meet, and a second owner's wait is not held up by it.
TEST(DetachedThreadsTest, AStepOutlivingItsOwnerLeavesItsCountSafely)
{
    alignas(DetachedThreads) unsigned char place[sizeof(DetachedThreads)];
    auto* owner = new (place) DetachedThreads;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    ASSERT_TRUE(owner->run([released, &started] {
        started.set_value();
        released.wait();
    }));
    started.get_future().wait();
    owner->stop();
    EXPECT_FALSE(owner->run([] {})) << "a stopped owner starts nothing";
    owner->~DetachedThreads();
    std::memset(place, 0xA5, sizeof place); // the owner's memory, reused
    release.set_value();
    platform::AppThreads::joinAll(); // the step has left its count

    DetachedThreads next;
    std::atomic<int> ran{0};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(next.run([&ran] { ++ran; }));
    next.stopAndWait();
    EXPECT_EQ(ran.load(), 4);
}

namespace {

thread_local bool t_ranAJob = false;

// Ends the test process when the wait it guards has not returned within its bound, so a wait
// that never ends fails rather than holding the run.
class HangGuard {
public:
    explicit HangGuard(const char* what)
        : m_watch([this, what] {
            std::unique_lock<std::mutex> hold(m_lock);
            if (!m_done.wait_for(hold, std::chrono::seconds(20), [this] { return m_over; })) {
                std::fprintf(stderr, "%s did not return\n", what);
                std::_Exit(1);
            }
        })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_over = true;
        }
        m_done.notify_all();
        m_watch.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_watch;
};

} // namespace

// A job that comes while the kept thread waits runs on it; one that comes while it is busy starts
// at once rather than waiting behind the other. The application's end wakes the waiting thread and
// joins it, and a job after the end makes a new one.
TEST(DetachedThreadsTest, JobsRunOnTheKeptThreadWhenItWaitsAndTheEndWakesIt)
{
    DetachedThreads threads;
    // Whether the job ran on a thread that had run one of these jobs before.
    const auto runOnKept = [&](const std::function<void()>& more = {}) {
        auto again = std::make_shared<std::promise<bool>>();
        std::future<bool> answer = again->get_future();
        EXPECT_TRUE(threads.runOnKept([again, more] {
            if (more)
                more();
            again->set_value(std::exchange(t_ranAJob, true));
        }));
        return answer;
    };
    // The thread waits again only once the job before has returned.
    bool kept = false;
    for (int i = 0; i < 200 && !kept; ++i) {
        kept = runOnKept().get();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(kept) << "every job ran on a new thread";

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::future<bool> blocked = runOnKept([released] { released.wait(); });
    std::future<bool> beside = runOnKept();
    EXPECT_EQ(beside.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "a job waited behind a busy one";
    release.set_value();
    blocked.wait();

    {
        const HangGuard guard("the end's join of the kept thread");
        platform::AppThreads::joinAll();
    }
    EXPECT_EQ(platform::AppThreads::count(), 0);
    EXPECT_FALSE(runOnKept().get()) << "a job after the end ran on the ended thread";
    threads.stopAndWait();
    platform::AppThreads::joinAll();
}
