#include "DemoRouter.h"
#include "GrowingThreadPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

// Tasks that each wait until as many as `together` run at once (or `longest` has passed), and
// count how many ran.
class Gate {
public:
    explicit Gate(int together, std::chrono::milliseconds longest = std::chrono::seconds(5))
        : m_together(together)
        , m_longest(longest)
    {
    }
    std::function<void()> task()
    {
        return [this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_running;
            m_changed.notify_all();
            m_metAll = m_changed.wait_for(lock, m_longest, [this] { return m_running >= m_together; }) &&
                       m_metAll;
            ++m_done;
            m_changed.notify_all();
        };
    }
    // Waits until count tasks ended.
    bool waitDone(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_done >= count; });
    }
    bool metAll() const { return m_metAll; }

private:
    const int m_together;
    const std::chrono::milliseconds m_longest;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_running = 0;
    int m_done = 0;
    bool m_metAll = true;
};

int threadsOfThisProcess()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

} // namespace

// Tasks that hold their worker until others run beside them (connections kept alive) each get a
// worker up to the bound; workers are made only for tasks no idle worker takes, and kept for the
// next ones.
TEST(GrowingThreadPool, GivesEachWaitingTaskAWorkerUpToItsBound)
{
    struct Case {
        const char* name;
        int tasks;     // given at once, twice
        int together;  // each waits until this many run
        size_t bound;
        size_t threads; // made in the end
    };
    for (const Case& c : {Case{"one", 1, 1, 4, 1}, Case{"three held together", 3, 3, 4, 3},
                          Case{"more than the bound", 6, 4, 4, 4}}) {
        SCOPED_TRACE(c.name);
        GrowingThreadPool pool(c.bound);
        EXPECT_EQ(pool.threadCount(), 0u);
        for (int round = 0; round < 2; ++round) {
            Gate gate(c.together);
            for (int i = 0; i < c.tasks; ++i)
                pool.enqueue(gate.task());
            ASSERT_TRUE(gate.waitDone(c.tasks));
            EXPECT_TRUE(gate.metAll());
            EXPECT_EQ(pool.threadCount(), c.threads);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (pool.idleCount() < pool.threadCount() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        pool.shutdown();
    }
}

// A shutdown runs the tasks still waiting before the workers end.
TEST(GrowingThreadPool, AShutdownRunsTheTasksStillWaiting)
{
    GrowingThreadPool pool(1);
    // Never met on one worker: the first task holds it 100 ms while the second waits in the queue.
    Gate gate(2, std::chrono::milliseconds(100));
    pool.enqueue(gate.task());
    pool.enqueue(gate.task());
    pool.shutdown();
    EXPECT_TRUE(gate.waitDone(2));
}

// The service's server makes a worker as a connection comes (it made its whole bound, 64 threads,
// as it started serving, beside the application's start).
TEST(GrowingThreadPool, AServiceMakesAWorkerForAConnection)
{
    DemoRouter router;
    const int port = router.bind(0);
    ASSERT_GT(port, 0);
    const int before = threadsOfThisProcess();
    router.start();
    httplib::Client client("127.0.0.1", port);
    const httplib::Result answer = client.Get("/nothing");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
    EXPECT_LE(threadsOfThisProcess(), before + 2); // its serving thread and the one worker
}
