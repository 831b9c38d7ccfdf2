/*
 * Recognizes one or more taps by counting lifts across separate touches. A new touch either
 * continues the count or starts it over, moving too far fails the gesture, and the lift that
 * reaches the required number ends it.
 */
#include "ui/TapGestureRecognizer.h"

#include <QLineF>

namespace ui {

namespace {
constexpr qint64 kNextTapMs = 350;
} // namespace

void TapGestureRecognizer::touchBegan(const Touch& touch)
{
    GestureRecognizer::touchBegan(touch);
    // After a lift at 1000 ms, a touch at 1350 continues and one at 1351 starts over. Distance is
    // measured from the first tap.
    const bool continues = m_taps > 0 && touch.timestampMs - m_lastUpMs <= kNextTapMs
        && QLineF(m_firstDown, touch.scenePos).length() <= kSlop * 4;
    if (!continues) {
        m_taps = 0;
        m_firstDown = touch.scenePos;
    }
}

void TapGestureRecognizer::touchMoved(const Touch& touch)
{
    GestureRecognizer::touchMoved(touch);
    if (state() == State::Possible && QLineF(touch.startScenePos, touch.scenePos).length() > kSlop)
        setState(State::Failed);
}

void TapGestureRecognizer::touchEnded(const Touch& touch)
{
    GestureRecognizer::touchEnded(touch);
    if (state() != State::Possible)
        return;
    ++m_taps;
    m_lastUpMs = touch.timestampMs;
    if (m_taps >= m_tapsRequired) {
        m_taps = 0;
        setState(State::Ended);
    }
}

void TapGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    if (state() != State::Possible)
        m_taps = 0;
}

bool TapGestureRecognizer::waitsForNextTouch() const { return m_taps > 0; }

} // namespace ui
