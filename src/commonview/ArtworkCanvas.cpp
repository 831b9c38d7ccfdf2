/*
 * Looks in the bundle first and paints only when the name has no image there.
 */
#include "commonview/ArtworkCanvas.h"

#include "ui/Image.h"

#include <QPainter>

QImage ArtworkCanvas::shippedOr(const QString& name, const QSizeF& size, const Paint& paint)
{
    const QImage shipped = ui::Image::named(name);
    if (!shipped.isNull() || !paint)
        return shipped;
    return draw(size, paint);
}

QImage ArtworkCanvas::shippedOr(const QString& name, const Drawings& drawings)
{
    const auto it = drawings.constFind(name);
    // A name the table lacks goes on with an empty paint, so the answer is the shipped image or
    // null.
    if (it == drawings.cend())
        return shippedOr(name, QSizeF(), nullptr);
    return shippedOr(name, it->size, it->paint);
}

QImage ArtworkCanvas::draw(const QSizeF& size, const Paint& paint)
{
    const qreal scale = ui::Image::drawScale();
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A 40 x 30 pt drawing at scale 2 gets 80 x 60 pixels; this ratio lets paint work in points.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(QPointF(0, 0), size));
    return image;
}
