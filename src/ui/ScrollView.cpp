/*
 * Moves the content by changing the bounds origin, whether for a drag, a call or a timed motion,
 * and tells the subclass hook and then the delegate of each real change. onPan follows the finger
 * and, on release, picks rest, deceleration or spring-back. Timed motions share one Animator frame
 * callback whose step depends on m_motion: deceleration works from m_velocity, the others from
 * m_from, m_to and m_durationMs, so these are set before startMotion.
 */
#include "ui/ScrollView.h"

#include "ui/Animator.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/WheelScrolling.h"

#include "platform/Clock.h"

#include <QEasingCurve>
#include <QPointer>
#include <cmath>

namespace ui {

namespace {
// The speed is multiplied by this factor for each millisecond: after 100 ms about 82% is left at
// 0.998, but under 2% at 0.96.
constexpr qreal kDecelerationPerMs = 0.998;    // the tablet's normal rate
constexpr qreal kOvershootDampingPerMs = 0.96; // past an end the content slows hard
constexpr qreal kStopSpeed = 10.0;             // points per second
constexpr qint64 kSpringBackMs = 300;
constexpr qint64 kAnimatedScrollMs = 300;
// Sees every touch that comes down in the scroll view and its content, and never claims it.
class TouchDownWatcher : public GestureRecognizer {
public:
    explicit TouchDownWatcher(std::function<void()> onDown)
        : m_onDown(std::move(onDown))
    {
        setCancelsTouchesInView(false);
    }
    void touchBegan(const Touch& touch) override
    {
        GestureRecognizer::touchBegan(touch);
        m_onDown();
    }

private:
    std::function<void()> m_onDown;
};

} // namespace

ScrollView::ScrollView(const QRectF& frame)
    : View(frame)
    , m_pan(new PanGestureRecognizer)
{
    // As the kit's scroll view: content outside the bounds is not drawn. Rows and their
    // separators reach past the sides, and would otherwise show beside the view.
    setClipsToBounds(true);
    m_pan->addTarget([this] { onPan(); });
    m_pan->setShouldBegin([this](const QPointF& translation) { return WheelScrolling::dragSuits(this, translation); });
    addGestureRecognizer(m_pan);
    // A finger on moving content stops it, and that touch is spent on stopping.
    addGestureRecognizer(new TouchDownWatcher([this] {
        // Read before stopScrolling, which clears m_motion; the other way round the flag would
        // always be false.
        m_touchStoppedScrolling = m_motion != Motion::None;
        stopScrolling();
    }));
}

ScrollView::~ScrollView()
{
    if (m_frameId)
        Animator::instance()->removeFrameCallback(m_frameId);
}

void ScrollView::setContentSize(const QSizeF& size) { m_contentSize = size; }

void ScrollView::setContentInset(const EdgeInsets& inset) { m_inset = inset; }

void ScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    m_pan->setEnabled(enabled);
}

QPointF ScrollView::minimumContentOffset() const { return QPointF(-m_inset.left, -m_inset.top); }

QPointF ScrollView::maximumContentOffset() const
{
    const QPointF min = minimumContentOffset();
    // Content shorter than the view would give a maximum below the minimum, which qBound does not
    // allow, so the two then coincide. With height 480 and no insets, content of 1000 gives 520,
    // and content of 100 gives 0 instead of -380.
    return QPointF(qMax(min.x(), m_contentSize.width() + m_inset.right - width()),
                   qMax(min.y(), m_contentSize.height() + m_inset.bottom - height()));
}

bool ScrollView::canScrollHorizontally() const
{
    return m_alwaysBounceHorizontal || m_contentSize.width() + m_inset.left + m_inset.right > width();
}

bool ScrollView::canScrollVertically() const
{
    return m_alwaysBounceVertical || m_contentSize.height() + m_inset.top + m_inset.bottom > height();
}

QPointF ScrollView::clampOffset(const QPointF& offset) const
{
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    return QPointF(qBound(min.x(), offset.x(), max.x()), qBound(min.y(), offset.y(), max.y()));
}

QPointF ScrollView::rubberBand(const QPointF& offset) const
{
    const QPointF clamped = clampOffset(offset);
    if (!m_bounces)
        return clamped;
    // With a maximum of 520, a drag to 560 shows 540.
    return clamped + (offset - clamped) / 2;
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    if (!animated) {
        // An animated scroll computes its place from m_from and would overwrite this offset at its
        // next frame. A deceleration reads the current offset at each step and goes on from the
        // new one.
        if (m_motion == Motion::Animating)
            stopScrolling();
        applyOffset(offset);
        return;
    }
    stopScrolling();
    m_from = contentOffset();
    m_to = offset;
    m_durationMs = kAnimatedScrollMs;
    startMotion(Motion::Animating);
}

void ScrollView::applyOffset(const QPointF& offset)
{
    if (offset == contentOffset())
        return;
    setBoundsOrigin(offset);
    contentOffsetChanged();
    if (auto* d = m_delegate.get())
        d->scrollViewDidScroll(this);
}

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated)
{
    // Moves no further than needed. The far edges come first and the near ones are checked against
    // the adjusted offset, so a rectangle larger than the view ends with its top left showing:
    // with 0 to 480 visible, one from 100 to 700 first gives 220, then 100.
    QPointF offset = contentOffset();
    const QRectF visible = bounds();
    if (rect.bottom() > visible.bottom())
        offset.ry() += rect.bottom() - visible.bottom();
    if (rect.top() < offset.y())
        offset.setY(rect.top());
    if (rect.right() > visible.right())
        offset.rx() += rect.right() - visible.right();
    if (rect.left() < offset.x())
        offset.setX(rect.left());
    setContentOffset(clampOffset(offset), animated);
}

void ScrollView::onPan()
{
    using State = GestureRecognizer::State;
    // A delegate may delete the scroll view from a callback, so this is checked before members are
    // touched again.
    QPointer<ScrollView> alive(this);
    switch (m_pan->state()) {
    case State::Began:
        // The content catches up with the finger from where it came down.
        stopScrolling();
        m_dragStart = contentOffset();
        m_dragging = true;
        if (auto* d = m_delegate.get())
            d->scrollViewWillBeginDragging(this);
        break;
    case State::Changed: {
        // Content follows the finger: the translation is measured in the window, where it
        // does not move with the content.
        QPointF t = m_pan->translationInView(nullptr);
        if (!canScrollHorizontally())
            t.setX(0);
        if (!canScrollVertically())
            t.setY(0);
        // Computed from the start of the drag and the whole translation, so the halving past an
        // end does not compound from event to event. A finger 30 points up from an offset of 100
        // gives 130.
        applyOffset(rubberBand(m_dragStart - t));
        break;
    }
    case State::Ended:
    case State::Cancelled: {
        m_dragging = false;
        // The offset grows against the finger's direction, hence the minus. A cancelled pan gets
        // no speed and can at most spring back.
        QPointF v = m_pan->state() == State::Ended ? -m_pan->velocityInView(nullptr) : QPointF();
        if (!canScrollHorizontally())
            v.setX(0);
        if (!canScrollVertically())
            v.setY(0);
        // Being past an end outweighs a fling: such content springs back however fast the finger
        // left it.
        const bool outside = clampOffset(contentOffset()) != contentOffset();
        const bool fling = std::hypot(v.x(), v.y()) > kStopSpeed * 5;
        const bool willDecelerate = outside || fling;
        if (auto* d = m_delegate.get())
            d->scrollViewDidEndDragging(this, willDecelerate);
        if (!alive || !willDecelerate)
            break;
        m_velocity = v;
        if (auto* d = m_delegate.get())
            d->scrollViewWillBeginDecelerating(this);
        if (!alive)
            break;
        if (fling && !outside) {
            startMotion(Motion::Decelerating);
        } else {
            m_from = contentOffset();
            m_to = clampOffset(m_from);
            m_durationMs = kSpringBackMs;
            startMotion(Motion::SpringBack);
        }
        break;
    }
    default: break;
    }
}

void ScrollView::startMotion(Motion motion)
{
    m_motion = motion;
    m_decelerating = motion == Motion::Decelerating || motion == Motion::SpringBack;
    m_startMs = m_lastStepMs = platform::Clock::shared()->monotonicMs();
    if (m_frameId)
        Animator::instance()->removeFrameCallback(m_frameId);
    // The step is chosen anew at each frame, so a deceleration can turn into a spring-back under
    // the same callback. Returning false ends it.
    m_frameId = Animator::instance()->addFrameCallback(this, [this](qint64 nowMs) {
        return m_motion == Motion::Decelerating ? stepDeceleration(nowMs) : stepTowards(nowMs);
    });
}

bool ScrollView::stepDeceleration(qint64 nowMs)
{
    const qint64 dt = qMax<qint64>(0, nowMs - m_lastStepMs);
    m_lastStepMs = nowMs;
    const QPointF current = contentOffset();
    const bool outside = clampOffset(current) != current;
    const qreal rate = outside ? kOvershootDampingPerMs : kDecelerationPerMs;
    // Distance covered while the speed decays exponentially over dt.
    const qreal decay = std::pow(rate, qreal(dt));
    // The integral of the decaying speed, in seconds, so the distance does not depend on the frame
    // rate. At 1000 points per second, 16 ms at the normal rate cover about 15.7 points and leave
    // a speed of about 968.
    const qreal travel = std::abs(std::log(rate)) > 0 ? (1 - decay) / -std::log(rate) / 1000.0 : dt / 1000.0;
    QPointF next = current + m_velocity * travel;
    m_velocity *= decay;
    if (!m_bounces)
        next = clampOffset(next);
    applyOffset(next);
    if (std::hypot(m_velocity.x(), m_velocity.y()) > kStopSpeed)
        return true;
    // The speed ran out past an end: the running callback is kept and m_startMs restarts the clock
    // for the way back.
    if (clampOffset(contentOffset()) != contentOffset()) {
        m_from = contentOffset();
        m_to = clampOffset(m_from);
        m_durationMs = kSpringBackMs;
        m_motion = Motion::SpringBack;
        m_startMs = nowMs;
        return true;
    }
    finishMotion();
    return false;
}

bool ScrollView::stepTowards(qint64 nowMs)
{
    // Bounded so that a late frame lands on m_to instead of passing it. Halfway through the time,
    // an animated scroll has covered 50% of the way, a spring-back already 87.5%.
    const qreal progress = qBound<qreal>(0, qreal(nowMs - m_startMs) / qreal(qMax<qint64>(1, m_durationMs)), 1);
    const QEasingCurve curve(m_motion == Motion::SpringBack ? QEasingCurve::OutCubic : QEasingCurve::InOutCubic);
    applyOffset(m_from + (m_to - m_from) * curve.valueForProgress(progress));
    if (progress < 1)
        return true;
    finishMotion();
    return false;
}

void ScrollView::finishMotion()
{
    // Kept because m_motion is cleared before the delegate is told. Nothing is written after that
    // call, so a motion the delegate starts keeps its state and frame id.
    const Motion motion = m_motion;
    m_frameId = 0; // the running callback ends itself; a delegate may start a new motion
    m_motion = Motion::None;
    m_decelerating = false;
    if (auto* d = m_delegate.get()) {
        if (motion == Motion::Animating)
            d->scrollViewDidEndScrollingAnimation(this);
        else if (motion != Motion::None)
            d->scrollViewDidEndDecelerating(this);
    }
}

// Tells the delegate nothing; the end messages come from finishMotion alone.
void ScrollView::stopScrolling()
{
    if (m_frameId)
        Animator::instance()->removeFrameCallback(m_frameId);
    m_frameId = 0;
    m_motion = Motion::None;
    m_decelerating = false;
}

} // namespace ui
