#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The HTTP server's workers, made as connections come rather than all at its start: a thread is
// added when a connection finds every worker busy, up to a bound, and then kept for the next ones.
// A start that made the whole bound at once (64 threads, each a stack and a clone) competed with
// the application started beside the service, which opens a few connections in its first second.
class GrowingThreadPool : public httplib::TaskQueue {
public:
    explicit GrowingThreadPool(std::size_t maxThreads);
    ~GrowingThreadPool() override;
    GrowingThreadPool(const GrowingThreadPool&) = delete;
    GrowingThreadPool& operator=(const GrowingThreadPool&) = delete;

    void enqueue(std::function<void()> fn) override;
    // Runs the tasks still waiting, then ends and joins every worker.
    void shutdown() override;

    // The workers made so far, and those of them waiting for a task.
    std::size_t threadCount() const;
    std::size_t idleCount() const;

private:
    void work();

    const std::size_t m_maxThreads;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_shutdown = false;
};
