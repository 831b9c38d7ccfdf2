#pragma once

#include "platform/Clock.h"

#include <functional>
#include <memory>

class QObject;

namespace platform {

// One call waiting on the clock, which a new start replaces: changes that keep coming run it
// once, the given time after the last of them. It keeps the clock it was scheduled on, so a
// cancel reaches that clock even after tests installed another.
class PendingCall {
public:
    PendingCall() = default;
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;
    ~PendingCall() { cancel(); }

    // Drops a call still waiting and runs fn on the thread of context after delayMs, unless
    // cancelled or context is gone first.
    void start(qint64 delayMs, QObject* context, std::function<void()> fn);
    void cancel();
    bool isPending() const { return m_id != 0; }

private:
    Clock::TimerId m_id = 0;
    std::shared_ptr<Clock> m_clock;
};

} // namespace platform
