#pragma once

#include "platform/Clock.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

// The real clock: system time and Qt timers.
class SystemClock : public Clock {
public:
    qint64 nowMs() const override;
    qint64 monotonicMs() const override;
    TimerId schedule(qint64 delayMs, QObject* context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

protected:
    void sleepUnless(qint64 delayMs, const std::function<bool()>& over) override;
    void wakeSleepers() override;

private:
    struct Timers {
        QMutex mutex;
        QSet<TimerId> starting; // scheduled, timer not yet created in its owner's thread
        QHash<TimerId, QPointer<QTimer>> running;
    };
    std::shared_ptr<Timers> m_timers = std::make_shared<Timers>();
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepers;
};

} // namespace platform
