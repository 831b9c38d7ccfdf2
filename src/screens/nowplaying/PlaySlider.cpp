/*
 * Turns touches into a value from 0 to 1 and paints it. Both touch handlers hand the finger to
 * follow(), which stores the value through setValue() and then sends ValueChanged, so setValue()
 * called from code repaints without sending that event.
 */
#include "screens/nowplaying/PlaySlider.h"

#include "ui/Touch.h"

#include <QPainter>

namespace {
constexpr qreal kThumb = 14;
}

PlaySlider::PlaySlider(const QRectF& frame)
    : ui::Control(frame)
{
}

void PlaySlider::setValue(float value)
{
    m_value = qBound(0.0f, value, 1.0f);
    update();
}

void PlaySlider::touchesBegan(const ui::Touch& touch)
{
    ui::Control::touchesBegan(touch);
    if (isEnabled())
        follow(touch);
}

void PlaySlider::touchesMoved(const ui::Touch& touch)
{
    ui::Control::touchesMoved(touch);
    if (isTracking())
        follow(touch);
}

void PlaySlider::follow(const ui::Touch& touch)
{
    // The thumb's centre runs from kThumb / 2 to width - kThumb / 2. At width 114 the span is 100,
    // and a touch at x = 57 gives (57 - 7) / 100 = 0.5. A slider no wider than its thumb gives 0
    // instead of dividing by zero.
    const qreal span = width() - kThumb;
    const float value = span > 0 ? float((touch.locationIn(this).x() - kThumb / 2) / span) : 0.0f;
    setValue(value);
    sendActionsForControlEvents(ValueChanged);
}

void PlaySlider::draw(QPainter* painter, const QRectF&)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal y = height() / 2;
    const qreal x = kThumb / 2 + (width() - kThumb) * m_value;
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_maximumTrack);
    painter->drawRoundedRect(QRectF(kThumb / 2, y - 2, width() - kThumb, 4), 2, 2);
    painter->setBrush(m_minimumTrack);
    painter->drawRoundedRect(QRectF(kThumb / 2, y - 2, x - kThumb / 2, 4), 2, 2);
    if (!m_showsThumb)
        return;
    painter->setBrush(Qt::white);
    painter->drawEllipse(QPointF(x, y), kThumb / 2, kThumb / 2);
}
