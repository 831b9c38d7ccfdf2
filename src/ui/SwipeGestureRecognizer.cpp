/*
 * Judges a stroke by its whole path from the start point at each move and at the lift, until it
 * succeeds or fails.
 */
#include "ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

namespace {
constexpr qreal kMinDistance = 50.0;
constexpr qint64 kMaxDurationMs = 500;
} // namespace

void SwipeGestureRecognizer::touchMoved(const Touch& touch)
{
    GestureRecognizer::touchMoved(touch);
    judge(touch, false);
}

void SwipeGestureRecognizer::touchEnded(const Touch& touch)
{
    GestureRecognizer::touchEnded(touch);
    judge(touch, true);
}

void SwipeGestureRecognizer::judge(const Touch& touch, bool lifted)
{
    // A verdict reached during a move stands; the later events of that touch do not change it.
    if (state() != State::Possible)
        return;
    const QPointF d = touch.scenePos - touch.startScenePos;
    const bool horizontal = std::abs(d.x()) >= std::abs(d.y());
    const qreal along = horizontal ? std::abs(d.x()) : std::abs(d.y());
    const qreal across = horizontal ? std::abs(d.y()) : std::abs(d.x());
    int dir = 0;
    if (horizontal)
        dir = d.x() > 0 ? Right : Left;
    else
        dir = d.y() > 0 ? Down : Up;

    const qint64 elapsed = touch.timestampMs - touch.startTimestampMs;
    if (elapsed > kMaxDurationMs || across > kMinDistance) {
        setState(State::Failed);
        return;
    }
    if (along >= kMinDistance) {
        // The allowed directions are bits that may be combined. A stroke of 60 by 20 points
        // passes, as 20 is within 30; 60 by 35 fails.
        setState((m_direction & dir) && across <= along / 2 ? State::Ended : State::Failed);
        return;
    }
    if (lifted)
        setState(State::Failed);
}

} // namespace ui
