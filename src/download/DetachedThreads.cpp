/*
 * Runs jobs on threads of their own and keeps a count of them under one lock. A job is counted
 * before its thread exists and leaves the count when it returns, so stopAndWait() cannot miss one
 * that is just starting. The count lives in a shared state that each job holds, next to the flag
 * that refuses new jobs.
 */
#include "download/DetachedThreads.h"

#include "platform/AppThreads.h"

#include <QCoreApplication>
#include <QThread>

namespace {

bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

bool DetachedThreads::run(std::function<void()> job) { return start(std::move(job), false); }

bool DetachedThreads::runOnKept(std::function<void()> job) { return start(std::move(job), true); }

bool DetachedThreads::start(std::function<void()> job, bool onKept)
{
    {
        std::lock_guard<std::mutex> l(m_state->lock);
        if (m_state->stopping)
            return false;
        ++m_state->running;
    }
    const std::shared_ptr<State> state = m_state;
    const auto leave = [state] {
        std::lock_guard<std::mutex> l(state->lock);
        --state->running;
        state->done.notify_all();
    };
    std::function<void()> counted = [leave, job = std::move(job)] {
        job();
        leave();
    };
    if ((onKept && m_kept.offer(counted)) || platform::AppThreads::start(std::move(counted)))
        return true;
    // Neither thread took the job, so its count is given back here; otherwise stopAndWait() would
    // wait for it forever.
    leave();
    return false;
}

void DetachedThreads::stop()
{
    {
        std::lock_guard<std::mutex> l(m_state->lock);
        m_state->stopping = true;
    }
    m_kept.end();
}

void DetachedThreads::stopAndWait(const std::function<bool()>& idle)
{
    stop();
    std::unique_lock<std::mutex> l(m_state->lock);
    // idle() is called with the lock held, so it must not start or stop jobs on this object.
    while (m_state->running > 0 || (idle && !idle())) {
        if (onMainThread()) {
            // Unlocked while events run, since a handler may call run(), which takes the same
            // lock.
            l.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            l.lock();
        } else {
            // The timeout lets idle() be asked again even when no job ends to signal it.
            m_state->done.wait_for(l, std::chrono::milliseconds(10));
        }
    }
}
