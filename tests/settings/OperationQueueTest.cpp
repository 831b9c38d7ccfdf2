/*
 * Feeds OperationQueue small operations that each run a lambda, and checks start order, the limit
 * on how many run at once, and destruction of a queue from inside its own job. The lambdas write
 * to locals of the test by reference, so each test waits for its jobs before it reads those locals
 * or returns.
 */
#include "settings/OperationQueue.h"
#include "settings/Operation.h"

#include <QList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

namespace {

class Step : public Operation {
public:
    explicit Step(std::function<void()> body)
        : m_body(std::move(body))
    {
    }
    void start() override { m_body(); }

private:
    std::function<void()> m_body;
};

TEST(OperationQueue, StartsInOrderAndNoMoreAtOnceThanAllowed)
{
    OperationQueue queue(2);
    std::mutex mutex;
    QList<int> order;
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    for (int i = 0; i < 20; ++i) {
        queue.addOperation(std::make_shared<Step>([&, i] {
            const int now = ++running;
            peak = std::max(peak.load(), now);
            {
                // With a limit of 2, two bodies may append at the same moment, and QList has no
                // locking of its own.
                std::lock_guard lock(mutex);
                order.append(i);
            }
            --running;
        }));
    }
    queue.waitUntilAllOperationsAreStarted();
    EXPECT_EQ(order.size(), 20);
    EXPECT_LE(peak.load(), 2);

    // A limit of 1 makes the order exact, and the bodies append without the mutex because no two
    // overlap.
    OperationQueue serial(1);
    order.clear();
    for (int i = 0; i < 10; ++i)
        serial.addOperation(std::make_shared<Step>([&, i] { order.append(i); }));
    serial.waitUntilAllOperationsAreStarted();
    EXPECT_EQ(order, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// A delegate that owns its queue often holds the last reference to itself in its own job.
TEST(OperationQueue, AQueueMayBeDestroyedByItsOwnOperation)
{
    struct Owner {
        OperationQueue queue{1};
    };
    auto owner = std::make_shared<Owner>();
    std::atomic<bool> ran{false};
    std::weak_ptr<Owner> watch = owner;
    // The lambda is mutable so that it can reset its own captured copy of the owner.
    owner->queue.addOperation(std::make_shared<Step>([keep = owner, &ran]() mutable {
        keep.reset();
        ran = true;
    }));
    owner.reset();
    // The owner's queue may already be gone, so the wait goes through the global queue, for at
    // most 10000 ms.
    ASSERT_TRUE(OperationQueue::globalQueue()->waitForDone(10000));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(watch.expired());
}

} // namespace
