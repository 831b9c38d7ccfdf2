#include "download/DetachedThreads.h"

#include <QCoreApplication>
#include <QThread>

#include <thread>

namespace {

bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

bool DetachedThreads::run(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_stopping)
            return false;
        ++m_running;
    }
    std::thread([this, job = std::move(job)] {
        job();
        std::lock_guard<std::mutex> l(m_lock);
        --m_running;
        m_done.notify_all();
    }).detach();
    return true;
}

void DetachedThreads::stop()
{
    std::lock_guard<std::mutex> l(m_lock);
    m_stopping = true;
}

void DetachedThreads::stopAndWait(const std::function<bool()>& idle)
{
    std::unique_lock<std::mutex> l(m_lock);
    m_stopping = true;
    while (m_running > 0 || (idle && !idle())) {
        if (onMainThread()) {
            l.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            l.lock();
        } else {
            m_done.wait_for(l, std::chrono::milliseconds(10));
        }
    }
}
