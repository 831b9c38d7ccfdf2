/*
 * Stacks four image views and turns touches into the switch's state. The constructor creates the
 * views through MyInit, because the image setters write straight into them. A change of state goes
 * through the three-argument setOn, which places the parts with SetSubFrame, stores the state and
 * then reports it if asked. A drag bypasses that path: MovePoint shifts the parts while m_on keeps
 * its value until settleByKnob runs at the end of the touch.
 */
#include "commonview/MXUISwitch.h"

#include "commonview/WidgetArtwork.h"
#include "ui/Animation.h"
#include "ui/ImageView.h"
#include "ui/Touch.h"

#include <QPainterPath>

MXUISwitch::MXUISwitch(const QRectF& frame)
    : ui::Control(frame)
{
    MyInit();
}

MXUISwitch* MXUISwitch::MakeSwitchWithOffLine()
{
    auto* offline = new MXUISwitch(QRectF(100, 100, 62, 22));
    offline->setOnImage(WidgetArtwork::named(QStringLiteral("offLineSwitchon.png")));
    offline->setOffImage(WidgetArtwork::named(QStringLiteral("offLineSwitchoff.png")));
    offline->setCenterImage(WidgetArtwork::named(QStringLiteral("offLineSwitchCenter.png")));
    offline->setMaskImage(WidgetArtwork::named(QStringLiteral("offLineSwitchMask.png")));
    return offline;
}

void MXUISwitch::MyInit()
{
    const QRectF all(QPointF(0, 0), size());
    m_onImageView = new ui::ImageView(all);
    m_offImageView = new ui::ImageView(all);
    m_centerImageView = new ui::ImageView(QRectF(0, 0, height(), height()));
    m_maskImageView = new ui::ImageView(all);
    // Added in drawing order: the knob over both tracks, the mask over everything.
    for (ui::View* view : {m_onImageView, m_offImageView, m_centerImageView, m_maskImageView})
        addSubview(view);
    setClipsToBounds(true);
    setOn(true, false);
}

QPainterPath MXUISwitch::shape() const
{
    QPainterPath pill;
    const QRectF rect = boundingRect();
    pill.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return pill;
}

void MXUISwitch::setOn(bool on, bool animated) { setOn(on, animated, false); }

void MXUISwitch::setOn(bool on, bool animated, bool sendEvent)
{
    if (animated)
        ui::Animation::animate(0.25, [this, on] { SetSubFrame(on); });
    else
        SetSubFrame(on);
    // m_on is updated before the event goes out, so a listener that calls isOn() reads the new
    // state. Setting the same state again sends nothing but still places the parts, which brings a
    // half-dragged knob back to its end.
    const bool was = m_on;
    m_on = on;
    if (was != on && sendEvent)
        sendActionsForControlEvents(ValueChanged);
}

// The on track lies w - h to the left of the off track, which shares the knob's x. At 62 x 22 that
// distance is 40: on gives x = 0, 40, 40 for on track, off track and knob; off gives -40, 0, 0.
void MXUISwitch::SetSubFrame(bool on)
{
    const qreal w = width(), h = height();
    const auto place = [](ui::View* view, qreal x) { view->setFrame(QRectF(QPointF(x, 0), view->size())); };
    if (on) {
        place(m_onImageView, 0);
        place(m_offImageView, w - h);
        place(m_centerImageView, w - h);
        insertSubviewBelow(m_offImageView, m_onImageView);
    } else {
        place(m_onImageView, h - w);
        place(m_offImageView, 0);
        place(m_centerImageView, 0);
        insertSubviewBelow(m_onImageView, m_offImageView);
    }
}

void MXUISwitch::MovePoint(const QPointF& oldPoint, const QPointF& newPoint)
{
    // Positive d means a move to the left. With the knob at 40, a drag of 50 to the left is cut to
    // d = 40, so the knob stops at 0. All three views shift by the same d, which keeps their
    // offsets.
    qreal d = oldPoint.x() - newPoint.x();
    const QRectF knob = m_centerImageView->frame();
    if (knob.x() - d < 0)
        d = knob.x();
    if (knob.right() - d > width())
        d = knob.right() - width();
    for (ui::View* view : {m_onImageView, m_offImageView, m_centerImageView})
        view->setCenter(view->center() - QPointF(d, 0));
}

// At 62 x 22 the middle is 31: a knob left at x = 20 has its centre there and settles on, one at
// 19 settles off.
void MXUISwitch::settleByKnob() { setOn(m_centerImageView->center().x() >= width() / 2, true, true); }

void MXUISwitch::touchesBegan(const ui::Touch& touch)
{
    ui::Control::touchesBegan(touch);
    m_upPoint = touch.locationIn(this);
    m_isMove = false;
}

void MXUISwitch::touchesMoved(const ui::Touch& touch)
{
    ui::Control::touchesMoved(touch);
    // One move event is enough to make the touch a drag, which then ends by knob position instead
    // of toggling.
    m_isMove = true;
    const QPointF p = touch.locationIn(this);
    MovePoint(m_upPoint, p);
    // Each step is measured from the last point, so a knob held at an end follows again as soon as
    // the finger turns back.
    m_upPoint = p;
}

void MXUISwitch::touchesEnded(const ui::Touch& touch)
{
    ui::Control::touchesEnded(touch);
    if (m_isMove)
        settleByKnob();
    else
        setOn(!m_on, true, true);
    m_upPoint = QPointF();
}

void MXUISwitch::touchesCancelled(const ui::Touch& touch)
{
    ui::Control::touchesCancelled(touch);
    settleByKnob();
    m_upPoint = QPointF();
}

QImage MXUISwitch::onImage() const { return m_onImageView->image(); }
void MXUISwitch::setOnImage(const QImage& image) { m_onImageView->setImage(image); }
QImage MXUISwitch::offImage() const { return m_offImageView->image(); }
void MXUISwitch::setOffImage(const QImage& image) { m_offImageView->setImage(image); }
QImage MXUISwitch::centerImage() const { return m_centerImageView->image(); }
void MXUISwitch::setCenterImage(const QImage& image) { m_centerImageView->setImage(image); }
QImage MXUISwitch::maskImage() const { return m_maskImageView->image(); }
void MXUISwitch::setMaskImage(const QImage& image) { m_maskImageView->setImage(image); }
