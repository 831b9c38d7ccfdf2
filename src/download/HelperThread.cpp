/*
 * Hands steps from its callers to one thread through the single slot m_next; every change of slot,
 * counts or stop flag is made under m_lock.
 */
#include "download/HelperThread.h"

HelperThread::HelperThread()
    : m_thread([this] { serve(); })
{
}

HelperThread::~HelperThread()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

HelperThread::Ticket HelperThread::start(std::function<void()> step)
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return !m_next; });
    m_next = std::move(step);
    // Steps finish in the order they were started, so ticket 3 is done once m_finished reaches 3.
    const Ticket ticket = ++m_started;
    m_changed.notify_all();
    return ticket;
}

void HelperThread::wait(Ticket ticket)
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this, ticket] { return m_finished >= ticket; });
}

void HelperThread::serve()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_changed.wait(hold, [this] { return m_stopping || m_next; });
        // Stopping alone does not end the loop: a step still in the slot runs first.
        if (!m_next)
            return;
        const std::function<void()> step = std::move(m_next);
        m_next = nullptr;
        m_changed.notify_all();
        hold.unlock();
        step();
        hold.lock();
        ++m_finished;
        m_changed.notify_all();
    }
}
