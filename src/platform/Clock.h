#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <stop_token>

class QObject;

namespace platform {

// Every delay, time-out and "now" of the application goes through the clock, so that tests can
// move time by hand instead of sleeping.
class Clock {
public:
    using TimerId = quint64;

    virtual ~Clock() = default;

    // Wall-clock time in milliseconds since 1970-01-01 UTC.
    virtual qint64 nowMs() const = 0;
    // Time that never goes back, in milliseconds from an arbitrary origin.
    virtual qint64 monotonicMs() const = 0;
    // Runs fn once on the thread of context after delayMs, unless cancelled or context is gone.
    virtual TimerId schedule(qint64 delayMs, QObject* context, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;
    // Blocks the calling (worker) thread for delayMs of this clock's time.
    void sleepFor(qint64 delayMs) { sleepUnless(delayMs, {}); }
    // The same for a worker whose owner may end it meanwhile: the sleep ends at once when stop
    // is asked, so that the owner's end does not wait out the pause. False when it was asked.
    bool sleepFor(qint64 delayMs, const std::stop_token& stop);

    double nowSeconds() const { return nowMs() / 1000.0; }

    // Tests install a ManualClock here; nullptr restores the system clock.
    static void setInstance(std::shared_ptr<Clock> clock);
    static std::shared_ptr<Clock> shared();

    // The application's end joins the threads it owns (AppThreads): such a thread marks itself
    // when it starts, and while the end cuts sleeps, its sleeps on the clock return at once, those
    // under way included. Other threads sleep on as before.
    static void letEndCutSleeps();
    static void setSleepsCut(bool cut);

protected:
    // Blocks the calling thread for delayMs, or until sleepCut() or over (when given) answers
    // true; a change of either is followed by wakeSleepers().
    virtual void sleepUnless(qint64 delayMs, const std::function<bool()>& over) = 0;
    // Whether the calling thread's sleep is to end now.
    static bool sleepCut();
    // Wakes the threads sleeping on this clock, to ask sleepCut() again.
    virtual void wakeSleepers() = 0;

    // Timer ids are unique across every clock of the process, so an id kept from a clock that
    // has since been replaced never cancels another clock's timer.
    static TimerId nextTimerId();
};

} // namespace platform
