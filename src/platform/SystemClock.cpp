#include "platform/SystemClock.h"

#include "platform/HandedOff.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

namespace platform {

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 SystemClock::monotonicMs() const
{
    static QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origin.elapsed();
}

Clock::TimerId SystemClock::schedule(qint64 delayMs, QObject* context, std::function<void()> fn)
{
    QMutexLocker lock(&m_timers->mutex);
    const TimerId id = nextTimerId();
    QObject* owner = context ? context : QCoreApplication::instance();
    if (!owner)
        return id;
    // Until its owner's thread creates the timer, a cancel only removes the id from here.
    m_timers->starting.insert(id);
    lock.unlock();
    // The timer must live in its owner's thread; it is created there. The callbacks hold the
    // book weakly, as a timer may outlive a clock that tests replaced.
    std::weak_ptr<Timers> book = m_timers;
    auto start = [book, id, owner, delayMs, fn = std::move(fn)]() mutable {
        const auto timers = book.lock();
        if (!timers)
            return;
        QMutexLocker l(&timers->mutex);
        if (!timers->starting.remove(id))
            return; // cancelled before it started
        auto* timer = new QTimer;
        timers->running.insert(id, timer);
        l.unlock();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, owner, [timer, fn = std::move(fn)] {
            timer->deleteLater();
            fn();
        });
        // Forgets the timer however it ends: fired, cancelled or gone with its owner.
        QObject::connect(timer, &QObject::destroyed, [book, id] {
            if (const auto t = book.lock()) {
                QMutexLocker guard(&t->mutex);
                t->running.remove(id);
            }
        });
        QObject::connect(owner, &QObject::destroyed, timer, &QObject::deleteLater);
        timer->start(int(qMax<qint64>(0, delayMs)));
    };
    if (owner->thread() == QThread::currentThread())
        start();
    else
        QMetaObject::invokeMethod(owner, handOff(std::move(start)), Qt::QueuedConnection);
    return id;
}

void SystemClock::cancel(TimerId id)
{
    QMutexLocker lock(&m_timers->mutex);
    if (m_timers->starting.remove(id))
        return;
    QPointer<QTimer> timer = m_timers->running.take(id);
    lock.unlock();
    if (!timer)
        return;
    if (timer->thread() == QThread::currentThread()) {
        timer->stop();
        timer->deleteLater();
    } else {
        QMetaObject::invokeMethod(timer, handOff([timer] {
                                      if (timer) {
                                          timer->stop();
                                          timer->deleteLater();
                                      }
                                  }));
    }
}

void SystemClock::sleepUnless(qint64 delayMs, const std::function<bool()>& over)
{
    if (delayMs <= 0)
        return;
    std::unique_lock lock(m_sleepMutex);
    m_sleepers.wait_for(lock, std::chrono::milliseconds(delayMs), [&over] { return sleepCut() || (over && over()); });
}

void SystemClock::wakeSleepers()
{
    std::lock_guard lock(m_sleepMutex);
    m_sleepers.notify_all();
}

} // namespace platform
