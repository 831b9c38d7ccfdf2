/*
 * Paints a round dial on which a full turn of the angle covers the disk with the next colour of a
 * list. The setters store a value and ask for a redraw, so draw() works from the fields alone and
 * leaves the two colours it picked for the accessors. Touches go unchanged to a single handler,
 * which gives them their meaning.
 */
#include "screens/shell/MXRounderView.h"

#include "ui/Image.h"
#include "ui/ImageView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

MXRounderView::MXRounderView(const QRectF& frame)
    : ui::View(frame)
    , m_middleCircle(new ui::ImageView(QRectF(0, 0, 170, 170)))
{
    m_middleCircle->setImage(ui::Image::named(QStringLiteral("timermiddle.png")));
    m_middleCircle->setCenter(QPointF(width() / 2, height() / 2));
    addSubview(m_middleCircle);
}

void MXRounderView::addColors(const QList<QColor>& colors)
{
    m_colorArray = colors;
    setNeedsDisplay();
}

void MXRounderView::setBigRadius(float radius)
{
    if (radius == m_bigRadius)
        return;
    m_bigRadius = radius;
    setNeedsDisplay();
}

void MXRounderView::setMiddleRadius(float radius)
{
    if (radius == m_middleRadius)
        return;
    m_middleRadius = radius;
    // The new frame starts at the dial's corner, so the image has to be centred again after each
    // change of size.
    m_middleCircle->setFrame(0, 0, 2 * radius, 2 * radius);
    m_middleCircle->setCenter(QPointF(width() / 2, height() / 2));
    setNeedsDisplay();
}

void MXRounderView::setTimerAngle(float angle)
{
    if (angle == m_angle)
        return;
    m_angle = angle;
    setNeedsDisplay();
}

void MXRounderView::draw(QPainter* painter, const QRectF& rect)
{
    Q_UNUSED(rect);
    if (m_colorArray.size() < 2)
        return;
    const qsizetype count = m_colorArray.size();
    // Whole turns already made, which pick the pair of colours. With three colours an angle of 2.5
    // pi gives k = 1: the second colour fills the disk and the third a quarter sector.
    qsizetype k = qsizetype(m_angle / (2 * M_PI));
    // Two full turns with three colours give k = 2, which has no colour after it. Held at 1, the
    // sweep becomes 360 degrees and the last colour fills the disk.
    if (k >= count - 1)
        k = count - 2;
    if (k < 0)
        k = 0;
    m_startColor = m_colorArray.at(k);
    m_fontColor = m_colorArray.at(k + 1);
    const QPointF c(width() / 2, height() / 2);
    const QRectF disk(c.x() - m_bigRadius, c.y() - m_bigRadius, 2 * m_bigRadius, 2 * m_bigRadius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_startColor);
    painter->drawEllipse(disk);
    // Qt's angles run anticlockwise from 3 o'clock in 1/16 degrees.
    const double sweep = (m_angle - 2 * M_PI * k) * 180.0 / M_PI;
    QPainterPath sector(c);
    // 90 degrees is 12 o'clock, and the negative sweep runs clockwise.
    sector.arcTo(disk, 90.0, -sweep);
    sector.closeSubpath();
    painter->setBrush(m_fontColor);
    painter->drawPath(sector);
    painter->restore();
}

void MXRounderView::touchesBegan(const ui::Touch& touch)
{
    if (m_touchHandler)
        m_touchHandler(touch);
}

void MXRounderView::touchesMoved(const ui::Touch& touch)
{
    if (m_touchHandler)
        m_touchHandler(touch);
}

void MXRounderView::touchesEnded(const ui::Touch& touch)
{
    if (m_touchHandler)
        m_touchHandler(touch);
}
