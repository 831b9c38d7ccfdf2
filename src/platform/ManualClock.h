#pragma once

#include "platform/Clock.h"

#include <QPointer>
#include <condition_variable>
#include <map>
#include <mutex>

namespace platform {

// A clock that moves only when a test advances it. Due callbacks run on their context's thread
// (inline when that is the advancing thread); sleeping worker threads wake when their time comes.
class ManualClock : public Clock {
public:
    explicit ManualClock(qint64 startMs = 1700000000000);

    qint64 nowMs() const override;
    qint64 monotonicMs() const override;
    TimerId schedule(qint64 delayMs, QObject* context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward, firing every callback that falls due, in order of due time.
    void advance(qint64 ms);
    void setNowMs(qint64 ms);
    int pendingTimers() const;
    int sleepingThreads() const;

protected:
    void sleepUnless(qint64 delayMs, const std::function<bool()>& over) override;
    void wakeSleepers() override;

private:
    struct Timer {
        qint64 due;
        QPointer<QObject> context;
        bool hadContext;
        std::function<void()> fn;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_tick;
    qint64 m_wallOrigin;
    qint64 m_elapsed = 0;
    std::map<TimerId, Timer> m_timers;
    int m_sleepers = 0;
};

} // namespace platform
