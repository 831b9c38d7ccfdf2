/*
 * Follows one finger and turns its moves into a drag with a translation and a speed. Positions are
 * kept in scene coordinates and converted to a view's only when asked for. The touch handlers feed
 * a short list of timed samples, from which the speed is worked out, and move the state from
 * Possible to Began, Changed and Ended, or to Failed.
 */
#include "ui/PanGestureRecognizer.h"

#include "ui/View.h"

#include <QLineF>

namespace ui {

namespace {
constexpr qint64 kVelocityWindowMs = 100;
} // namespace

QPointF PanGestureRecognizer::toView(const QPointF& scenePoint, const View* view) const
{
    return view ? view->convertPointFrom(scenePoint, nullptr) : scenePoint;
}

QPointF PanGestureRecognizer::translationInView(const View* view) const
{
    return toView(touch().scenePos, view) - toView(m_origin, view);
}

void PanGestureRecognizer::setTranslation(const QPointF& translation, const View* view)
{
    // Moves the origin so that the present translation reads as the given one.
    const QPointF current = toView(touch().scenePos, view);
    // With the finger at x = 50, a translation of 0 puts the origin at 50, so a move to 58 then
    // reads as 8.
    const QPointF originInView = current - translation;
    m_origin = view ? view->convertPoint(originInView, nullptr) : originInView;
}

QPointF PanGestureRecognizer::velocityInView(const View* view) const
{
    if (m_samples.size() < 2)
        return {};
    const Sample& last = m_samples.last();
    const Sample* first = &m_samples.first();
    for (const Sample& sample : m_samples) {
        // The last sample always passes this test, so if the others are too old it is compared
        // with itself and the speed is zero. Samples at 0, 50 and 160 ms end that way; 30 points
        // in 60 ms give 500 points per second.
        if (last.ms - sample.ms <= kVelocityWindowMs) {
            first = &sample;
            break;
        }
    }
    const qint64 dt = last.ms - first->ms;
    if (dt <= 0)
        return {};
    return (toView(last.pos, view) - toView(first->pos, view)) * (1000.0 / qreal(dt));
}

void PanGestureRecognizer::touchBegan(const Touch& touch)
{
    GestureRecognizer::touchBegan(touch);
    m_origin = touch.scenePos;
    m_samples = {Sample{touch.scenePos, touch.timestampMs}};
}

void PanGestureRecognizer::touchMoved(const Touch& touch)
{
    GestureRecognizer::touchMoved(touch);
    m_samples.append(Sample{touch.scenePos, touch.timestampMs});
    // Drops the oldest sample while the one after it is also out of the window, but keeps at least
    // two.
    while (m_samples.size() > 2 && touch.timestampMs - m_samples[1].ms > kVelocityWindowMs)
        m_samples.removeFirst();
    if (state() == State::Possible) {
        const QPointF moved = touch.scenePos - touch.startScenePos;
        if (QLineF(QPointF(), moved).length() < kSlop)
            return;
        // Without a test the drag begins at once.
        setState(!m_shouldBegin || m_shouldBegin(moved) ? State::Began : State::Failed);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchEnded(const Touch& touch)
{
    GestureRecognizer::touchEnded(touch);
    // The lift counts: a finger that rested before lifting has no speed left.
    m_samples.append(Sample{touch.scenePos, touch.timestampMs});
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void PanGestureRecognizer::reset()
{
    // The origin stays as it is; the next touchBegan sets it.
    GestureRecognizer::reset();
    m_samples.clear();
}

} // namespace ui
