#include "GrowingThreadPool.h"

#include <cstdio>
#include <system_error>
#include <utility>

GrowingThreadPool::GrowingThreadPool(std::size_t maxThreads)
    : m_maxThreads(maxThreads > 0 ? maxThreads : 1)
{
}

GrowingThreadPool::~GrowingThreadPool() { shutdown(); }

void GrowingThreadPool::enqueue(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(fn));
    // A task more than the idle workers can take gets a worker of its own while the bound
    // allows; past it, the task waits for a worker to finish its connection, as in a fixed pool.
    if (m_tasks.size() > m_idle && m_threads.size() < m_maxThreads) {
        try {
            m_threads.emplace_back([this] { work(); });
            return;
        } catch (const std::system_error& error) {
            std::fprintf(stderr, "demo-service: no worker more for a connection (%s): it waits for one of the %zu\n",
                         error.what(), m_threads.size());
        }
    }
    m_wake.notify_one();
}

void GrowingThreadPool::shutdown()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shutdown = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    // Joined without the lock: a worker takes it to pick its last tasks.
    for (std::thread& thread : threads)
        thread.join();
}

std::size_t GrowingThreadPool::threadCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads.size();
}

std::size_t GrowingThreadPool::idleCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_idle;
}

void GrowingThreadPool::work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_idle;
            m_wake.wait(lock, [this] { return !m_tasks.empty() || m_shutdown; });
            --m_idle;
            if (m_tasks.empty())
                return; // shut down, nothing left
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}
