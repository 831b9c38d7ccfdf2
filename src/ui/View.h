#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QList>
#include <QTransform>

class QKeyEvent;
class QInputMethodEvent;

namespace ui {

class GestureRecognizer;
class Scene;
class Window;
struct Touch;

// The base of every view: a rectangle in its superview's coordinates that draws itself and its
// subviews. Frames are in fractional points; a view's own coordinates (its bounds) start at its
// bounds origin, which scroll views move. Alpha nests, hidden views and their subviews neither
// draw nor take touches, the transform applies about the centre, and subviews stack in the order
// they were added. A superview owns its subviews; removeFromSuperview hands the view back to the
// caller. Changes made inside an Animation block animate. Main thread only.
class View : public QGraphicsObject {
    Q_OBJECT
public:
    // Which of the margins and sizes follow the superview when its size changes.
    enum Autoresizing {
        AutoresizingNone = 0,
        FlexibleLeftMargin = 1,
        FlexibleWidth = 2,
        FlexibleRightMargin = 4,
        FlexibleTopMargin = 8,
        FlexibleHeight = 16,
        FlexibleBottomMargin = 32,
    };

    explicit View(const QRectF& frame = QRectF());
    ~View() override;

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    void setFrame(qreal x, qreal y, qreal w, qreal h) { setFrame(QRectF(x, y, w, h)); }
    QSizeF size() const { return m_frame.size(); }
    qreal width() const { return m_frame.width(); }
    qreal height() const { return m_frame.height(); }
    QPointF center() const { return m_frame.center(); }
    void setCenter(const QPointF& center);
    QRectF bounds() const { return QRectF(m_boundsOrigin, m_frame.size()); }
    QPointF boundsOrigin() const { return m_boundsOrigin; }
    void setBoundsOrigin(const QPointF& origin);
    // What the screen shows now, which differs from frame() while an animation runs.
    QRectF presentedFrame() const { return m_presentedFrame; }

    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);
    QTransform affineTransform() const { return m_transform; }
    void setAffineTransform(const QTransform& transform);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool clipsToBounds() const { return m_clips; }
    void setClipsToBounds(bool clips);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isUserInteractionEnabled() const { return m_interaction; }
    void setUserInteractionEnabled(bool enabled) { m_interaction = enabled; }
    // A clear view (opacity below 0.01) takes no touches, as a hidden one; with this on it still
    // takes those that land on it, for controls faded out of sight but kept in their place.
    void setTakesTouchesWhenClear(bool on) { m_touchesWhenClear = on; }
    int autoresizingMask() const { return m_autoresizing; }
    void setAutoresizingMask(int mask) { m_autoresizing = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }

    View* superview() const { return m_superview; }
    const QList<View*>& subviews() const { return m_subviews; }
    void addSubview(View* view);
    void insertSubview(View* view, qsizetype index);
    void insertSubviewBelow(View* view, View* sibling);
    void insertSubviewAbove(View* view, View* sibling);
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    // This view or the first descendant, depth first, with the tag.
    View* viewWithTag(int tag);
    Scene* viewScene() const;
    Window* viewWindow() const;

    // Points and rectangles between views' coordinates; nullptr stands for the window.
    QPointF convertPoint(const QPointF& point, const View* to) const;
    QPointF convertPointFrom(const QPointF& point, const View* from) const;
    QRectF convertRect(const QRectF& rect, const View* to) const;

    // The deepest visible, interactive view under the point (in this view's coordinates), by the
    // model values: a view on its way somewhere is hit where it is going.
    virtual View* hitTest(const QPointF& point);
    virtual bool pointInside(const QPointF& point) const;

    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual QSizeF sizeThatFits(const QSizeF& size) const;
    void sizeToFit();
    void setNeedsDisplay();

    // Takes ownership of the recognizer.
    void addGestureRecognizer(GestureRecognizer* recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    QList<GestureRecognizer*> gestureRecognizers() const;

    // Touches not handled here go on to the superview.
    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    virtual void keyPressed(QKeyEvent* event);
    virtual void inputMethodInput(QInputMethodEvent* event);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // Custom drawing over the background colour, in the view's frame-local coordinates.
    virtual void draw(QPainter* painter, const QRectF& rect);
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
    virtual void didMoveToSuperview() {}

private:
    friend class Scene;
    enum AnimatedKey { FrameKey, AlphaKey, TransformKey, BackgroundKey };

    QPointF fromSuperviewModel(const QPointF& point) const;
    void presentFrame(const QRectF& frame);
    void presentTransform(const QTransform& transform);
    void placeInSuperview();
    void resizeSubviews(const QSizeF& oldSize);
    void restack();
    void detachFromSuperview();
    void dropFirstResponderWithin(bool tell = true);

    QRectF m_frame;
    QRectF m_presentedFrame;
    QPointF m_boundsOrigin;
    qreal m_alpha = 1.0;
    QTransform m_transform;
    QTransform m_presentedTransform;
    QColor m_background = Qt::transparent;
    QColor m_presentedBackground = Qt::transparent;
    bool m_hidden = false;
    bool m_clips = false;
    bool m_interaction = true;
    bool m_touchesWhenClear = false;
    bool m_autoresizesSubviews = true;
    bool m_layoutPending = false;
    int m_tag = 0;
    int m_autoresizing = AutoresizingNone;
    View* m_superview = nullptr;
    QList<View*> m_subviews;
};

} // namespace ui
