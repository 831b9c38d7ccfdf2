#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>

// The HTTP server's queue of connection tasks: each task serves one connection from its accept
// to its close. It counts the connections under way and tells lastClosed (on the thread of the
// task that ended) when the last one has closed.
class ConnectionTaskQueue : public httplib::TaskQueue {
public:
    ConnectionTaskQueue(size_t threads, std::function<void()> lastClosed);
    ~ConnectionTaskQueue() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

private:
    void ended();

    std::unique_ptr<httplib::ThreadPool> m_pool;
    std::function<void()> m_lastClosed;
    std::mutex m_lock;
    size_t m_open = 0;
};
