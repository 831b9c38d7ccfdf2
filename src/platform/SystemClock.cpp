#include "platform/SystemClock.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

namespace platform {

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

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
    QMutexLocker lock(&m_mutex);
    const TimerId id = m_nextId++;
    QObject* owner = context ? context : QCoreApplication::instance();
    // The timer must live in its owner's thread; it is created there.
    auto start = [this, id, owner, delayMs, fn = std::move(fn)]() mutable {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, owner, [this, id, timer, fn = std::move(fn)] {
            {
                QMutexLocker l(&m_mutex);
                m_timers.remove(id);
            }
            timer->deleteLater();
            fn();
        });
        QObject::connect(owner, &QObject::destroyed, timer, &QObject::deleteLater);
        {
            QMutexLocker l(&m_mutex);
            m_timers.insert(id, timer);
        }
        timer->start(int(qMax<qint64>(0, delayMs)));
    };
    lock.unlock();
    if (!owner)
        return id;
    if (owner->thread() == QThread::currentThread())
        start();
    else
        QMetaObject::invokeMethod(owner, std::move(start), Qt::QueuedConnection);
    return id;
}

void SystemClock::cancel(TimerId id)
{
    QMutexLocker lock(&m_mutex);
    QPointer<QTimer> timer = m_timers.take(id);
    lock.unlock();
    if (!timer)
        return;
    if (timer->thread() == QThread::currentThread()) {
        timer->stop();
        timer->deleteLater();
    } else {
        QMetaObject::invokeMethod(timer, [timer] {
            if (timer) {
                timer->stop();
                timer->deleteLater();
            }
        });
    }
}

void SystemClock::sleepFor(qint64 delayMs)
{
    if (delayMs > 0)
        QThread::msleep(static_cast<unsigned long>(delayMs));
}

} // namespace platform
