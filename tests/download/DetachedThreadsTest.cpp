#include "download/DetachedThreads.h"
#include "platform/AppThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <new>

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
