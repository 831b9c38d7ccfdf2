#include "platform/ManualClock.h"

#include "platform/HandedOff.h"

#include <QMetaObject>
#include <QThread>

#include <future>

namespace platform {

namespace {

// Runs fn on the context's thread and waits for it, or for the call to be dropped with its
// context. Waited for through a promise rather than a blocking connection, so that the sanitizer
// sees the call end before this thread goes on.
void runOnItsThread(QObject* context, std::function<void()> fn)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> over = done->get_future();
    QMetaObject::invokeMethod(
        context,
        handOff([fn = std::move(fn), done]() mutable {
            fn();
            done->set_value();
        }),
        Qt::QueuedConnection);
    done.reset(); // a call dropped unrun leaves the promise broken, which ends the wait
    over.wait();
}

} // namespace

ManualClock::ManualClock(qint64 startMs)
    : m_wallOrigin(startMs)
{
}

qint64 ManualClock::nowMs() const
{
    std::lock_guard lock(m_mutex);
    return m_wallOrigin + m_elapsed;
}

qint64 ManualClock::monotonicMs() const
{
    std::lock_guard lock(m_mutex);
    return m_elapsed;
}

Clock::TimerId ManualClock::schedule(qint64 delayMs, QObject* context, std::function<void()> fn)
{
    std::lock_guard lock(m_mutex);
    const TimerId id = nextTimerId();
    m_timers.emplace(id, Timer{m_elapsed + qMax<qint64>(0, delayMs), context, context != nullptr, std::move(fn)});
    return id;
}

void ManualClock::cancel(TimerId id)
{
    std::lock_guard lock(m_mutex);
    m_timers.erase(id);
}

void ManualClock::sleepUnless(qint64 delayMs, const std::function<bool()>& over)
{
    std::unique_lock lock(m_mutex);
    const qint64 until = m_elapsed + delayMs;
    ++m_sleepers;
    m_tick.notify_all();
    m_tick.wait(lock, [&] { return m_elapsed >= until || sleepCut() || (over && over()); });
    --m_sleepers;
}

void ManualClock::wakeSleepers()
{
    std::lock_guard lock(m_mutex);
    m_tick.notify_all();
}

void ManualClock::advance(qint64 ms)
{
    std::unique_lock lock(m_mutex);
    const qint64 target = m_elapsed + ms;
    for (;;) {
        // The earliest due timer within reach, ties broken by the order of scheduling.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due <= target && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_timers.end())
            break;
        Timer timer = std::move(next->second);
        m_timers.erase(next);
        m_elapsed = qMax(m_elapsed, timer.due);
        m_tick.notify_all();
        lock.unlock();
        if (!timer.hadContext) {
            timer.fn();
        } else if (timer.context) {
            if (timer.context->thread() == QThread::currentThread())
                timer.fn();
            else
                runOnItsThread(timer.context, std::move(timer.fn));
        }
        lock.lock();
    }
    m_elapsed = target;
    m_tick.notify_all();
}

void ManualClock::setNowMs(qint64 ms)
{
    std::lock_guard lock(m_mutex);
    m_wallOrigin = ms - m_elapsed;
}

int ManualClock::pendingTimers() const
{
    std::lock_guard lock(m_mutex);
    return int(m_timers.size());
}

int ManualClock::sleepingThreads() const
{
    std::lock_guard lock(m_mutex);
    return m_sleepers;
}

} // namespace platform
