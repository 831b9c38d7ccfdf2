/*
 * Turns a touch into a long press by racing a timer against movement and release. touchBegan()
 * starts the timer, whose callback moves Possible to Began; moving too far or lifting first
 * cancels it and fails the gesture.
 */
#include "ui/LongPressGestureRecognizer.h"

#include <QLineF>
#include <cmath>

namespace ui {

namespace {
constexpr qreal kAllowableMovement = 10.0;
} // namespace

LongPressGestureRecognizer::~LongPressGestureRecognizer() { stopTimer(); }

void LongPressGestureRecognizer::stopTimer()
{
    if (m_timer)
        m_timerClock->cancel(m_timer);
    // The id and its clock are cleared together, so a repeated call cancels nothing.
    m_timer = 0;
    m_timerClock.reset();
}

void LongPressGestureRecognizer::touchBegan(const Touch& touch)
{
    GestureRecognizer::touchBegan(touch);
    stopTimer();
    // Seconds to whole milliseconds: 0.5 becomes 500.
    const qint64 delay = qint64(std::llround(m_minimumSeconds * 1000.0));
    m_timerClock = platform::Clock::shared();
    m_timer = m_timerClock->schedule(delay, this, [this] {
        // This timer has fired, so stopTimer() must not cancel its id later.
        m_timer = 0;
        if (state() == State::Possible)
            setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchMoved(const Touch& touch)
{
    GestureRecognizer::touchMoved(touch);
    if (state() == State::Possible) {
        // Measured straight from the starting point, not along the path; exactly 10 still passes.
        if (QLineF(touch.startScenePos, touch.scenePos).length() > kAllowableMovement) {
            stopTimer();
            setState(State::Failed);
        }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchEnded(const Touch& touch)
{
    GestureRecognizer::touchEnded(touch);
    stopTimer();
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void LongPressGestureRecognizer::touchCancelled(const Touch& touch)
{
    stopTimer();
    GestureRecognizer::touchCancelled(touch);
}

void LongPressGestureRecognizer::reset()
{
    stopTimer();
    GestureRecognizer::reset();
}

} // namespace ui
