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

bool DetachedThreads::run(std::function<void()> job)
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
    if (platform::AppThreads::start([leave, job = std::move(job)] {
            job();
            leave();
        }))
        return true;
    leave();
    return false;
}

void DetachedThreads::stop()
{
    std::lock_guard<std::mutex> l(m_state->lock);
    m_state->stopping = true;
}

void DetachedThreads::stopAndWait(const std::function<bool()>& idle)
{
    std::unique_lock<std::mutex> l(m_state->lock);
    m_state->stopping = true;
    while (m_state->running > 0 || (idle && !idle())) {
        if (onMainThread()) {
            l.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            l.lock();
        } else {
            m_state->done.wait_for(l, std::chrono::milliseconds(10));
        }
    }
}
