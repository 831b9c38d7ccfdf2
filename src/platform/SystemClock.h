#pragma once

#include "platform/Clock.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QTimer>

namespace platform {

// The real clock: system time and Qt timers.
class SystemClock : public Clock {
public:
    qint64 nowMs() const override;
    qint64 monotonicMs() const override;
    TimerId schedule(qint64 delayMs, QObject* context, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    void sleepFor(qint64 delayMs) override;

private:
    QMutex m_mutex;
    TimerId m_nextId = 1;
    QHash<TimerId, QPointer<QTimer>> m_timers;
};

} // namespace platform
