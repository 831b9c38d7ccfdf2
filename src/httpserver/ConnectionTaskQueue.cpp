/*
 * Wraps each connection task so that the pool thread which ran it then lowers the count under
 * m_lock and, at zero, calls m_lastClosed.
 */
#include "httpserver/ConnectionTaskQueue.h"

ConnectionTaskQueue::ConnectionTaskQueue(size_t threads, std::function<void()> lastClosed)
    : m_pool(std::make_unique<httplib::ThreadPool>(threads))
    , m_lastClosed(std::move(lastClosed))
{
}

ConnectionTaskQueue::~ConnectionTaskQueue() = default;

void ConnectionTaskQueue::enqueue(std::function<void()> fn)
{
    {
        // Counted when accepted, so a connection waiting for a free thread keeps the count up.
        std::lock_guard hold(m_lock);
        ++m_open;
    }
    m_pool->enqueue([this, fn = std::move(fn)] {
        fn();
        ended();
    });
}

void ConnectionTaskQueue::shutdown() { m_pool->shutdown(); }

void ConnectionTaskQueue::ended()
{
    bool last = false;
    {
        std::lock_guard hold(m_lock);
        last = --m_open == 0;
    }
    // Called with the lock released, so the callback does not hold up enqueue(); a new connection
    // may already be counted by then.
    if (last && m_lastClosed)
        m_lastClosed();
}
