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

QImage ArtworkCanvas::draw(const QSizeF& size, const Paint& paint)
{
    const qreal scale = ui::Image::drawScale();
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(QPointF(0, 0), size));
    return image;
}
