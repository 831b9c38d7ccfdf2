#include "commonview/ArtworkCanvas.h"

#include "ui/Image.h"

#include <QPainter>

namespace {
constexpr qreal kScale = 2.0;
} // namespace

QImage ArtworkCanvas::shippedOr(const QString& name, const QSizeF& size, const Paint& paint)
{
    const QImage shipped = ui::Image::named(name);
    if (!shipped.isNull() || !paint)
        return shipped;
    QImage image((size * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(QPointF(0, 0), size));
    return image;
}
