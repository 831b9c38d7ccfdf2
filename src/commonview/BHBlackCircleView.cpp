/*
 * Paints the disc over what the base view draws, keeping its pen, brush and antialiasing between
 * save and restore.
 */
#include "commonview/BHBlackCircleView.h"

#include <QPainter>

void BHBlackCircleView::draw(QPainter* painter, const QRectF& rect)
{
    ui::View::draw(painter, rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(0, 0, 0, 1));
    painter->drawEllipse(circleRect());
    painter->restore();
}
