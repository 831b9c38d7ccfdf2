#include "ui/ScaledImageCache.h"

#include <QPainter>

namespace ui {

void ScaledImageCache::draw(QPainter* painter, const QRectF& target, const QImage& image)
{
    const QTransform& transform = painter->transform();
    if (transform.type() > QTransform::TxScale) { // rotated or sheared while animating
        painter->drawImage(target, image);
        return;
    }
    const QSize deviceSize = transform.mapRect(target).size().toSize();
    if (deviceSize == image.size() || deviceSize.isEmpty()) {
        painter->drawImage(target, image);
        return;
    }
    if (qint64(deviceSize.width()) * deviceSize.height() > kMaxKeptPixels) {
        drawVisiblePart(painter, target, image);
        return;
    }
    if (m_key != image.cacheKey() || m_size != deviceSize) {
        m_scaled = image.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_key = image.cacheKey();
        m_size = deviceSize;
    }
    painter->drawImage(target, m_scaled);
}

void ScaledImageCache::drawVisiblePart(QPainter* painter, const QRectF& target, const QImage& image)
{
    const QPaintDevice* device = painter->device();
    QRectF visible = painter->transform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    if (painter->hasClipping())
        visible &= painter->clipBoundingRect();
    const QRectF shown = target & visible;
    if (shown.isEmpty())
        return;
    const qreal sx = image.width() / target.width();
    const qreal sy = image.height() / target.height();
    const QRectF source((shown.left() - target.left()) * sx, (shown.top() - target.top()) * sy, shown.width() * sx,
                        shown.height() * sy);
    painter->drawImage(shown, image, source);
}

} // namespace ui
