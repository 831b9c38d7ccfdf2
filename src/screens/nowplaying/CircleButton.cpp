/*
 * Cuts the button to the ellipse inside its bounds, a circle when they are square. The same
 * shape() clips the subviews and the button's own painting.
 */
#include "screens/nowplaying/CircleButton.h"

#include <QPainter>
#include <QPainterPath>

CircleButton::CircleButton(const QRectF& frame)
    : ui::Button(frame)
{
    setClipsToBounds(true); // the image, a subview, is clipped to shape()
}

QPainterPath CircleButton::shape() const
{
    QPainterPath circle;
    circle.addEllipse(boundingRect());
    return circle;
}

void CircleButton::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->save();
    // Intersecting keeps a clip that is already set on the painter.
    painter->setClipPath(shape(), Qt::IntersectClip);
    ui::Button::paint(painter, option, widget);
    painter->restore();
}
