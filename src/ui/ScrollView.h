#pragma once

#include "ui/EdgeInsets.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

namespace ui {

class PanGestureRecognizer;

// A view whose subviews lie on a content area larger than itself; the content offset is the
// view's bounds origin. Dragging moves the content (past its ends at half speed when bouncing),
// a flick decelerates it and content pulled past an end springs back, all on the platform clock.
class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(const QRectF& frame = QRectF());
    ~ScrollView() override;

    QPointF contentOffset() const { return boundsOrigin(); }
    void setContentOffset(const QPointF& offset, bool animated = false);
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets& inset);
    // The smallest and largest offsets at rest.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    void scrollRectToVisible(const QRectF& rect, bool animated);

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceVertical = on; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceHorizontal = on; }
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool on) { m_showsVertical = on; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool on) { m_showsHorizontal = on; }

    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    // Whether the touch now down came while the content moved on its own (and stopped it).
    bool touchStoppedScrolling() const { return m_touchStoppedScrolling; }
    PanGestureRecognizer* panGestureRecognizer() const { return m_pan; }

    ScrollViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate.set(delegate); }

    // Ends a deceleration, spring-back or animated scroll where it stands.
    void stopScrolling();

protected:
    // Runs after every change of the offset, before the delegate hears of it.
    virtual void contentOffsetChanged() {}

private:
    enum class Motion { None, Decelerating, SpringBack, Animating };

    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    QPointF clampOffset(const QPointF& offset) const;
    QPointF rubberBand(const QPointF& offset) const;
    void applyOffset(const QPointF& offset);
    void onPan();
    void startMotion(Motion motion);
    bool stepDeceleration(qint64 nowMs);
    bool stepTowards(qint64 nowMs);
    void finishMotion();

    QSizeF m_contentSize;
    EdgeInsets m_inset;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_showsVertical = true;
    bool m_showsHorizontal = true;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_touchStoppedScrolling = false;
    PanGestureRecognizer* m_pan;
    WeakDelegate<ScrollViewDelegate> m_delegate;
    QPointF m_dragStart;

    Motion m_motion = Motion::None;
    quint64 m_frameId = 0;
    qint64 m_lastStepMs = 0;
    QPointF m_velocity; // points per second, in content terms
    QPointF m_from;
    QPointF m_to;
    qint64 m_startMs = 0;
    qint64 m_durationMs = 0;
};

} // namespace ui
