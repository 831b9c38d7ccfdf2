#include "ui/ScaledImageCache.h"

#include <QPainter>

#include <algorithm>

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
        m_scaled = smoothlyScaled(image, deviceSize);
        m_key = image.cacheKey();
        m_size = deviceSize;
    }
    painter->drawImage(target, m_scaled);
}

// The bars and backgrounds stretched across the window are narrow images whose columns are all
// alike (a gradient from top to bottom). Widened, such an image has the pixels of one column
// scaled to the height and repeated across, so only that column goes through the smooth scale:
// scaling every pixel of the width was a tenth of the window's first paint.
QImage ScaledImageCache::smoothlyScaled(const QImage& image, const QSize& size)
{
    if (size.width() < image.width() || image.width() < 2 || !columnsAlike(image))
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage column =
        image.copy(0, 0, 1, image.height()).scaled(QSize(1, size.height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage scaled(size, column.format());
    if (scaled.isNull())
        return scaled;
    scaled.setDevicePixelRatio(column.devicePixelRatio());
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(scaled.scanLine(y));
        std::fill_n(row, size.width(), *reinterpret_cast<const quint32*>(column.constScanLine(y)));
    }
    return scaled;
}

bool ScaledImageCache::columnsAlike(const QImage& image)
{
    if (image.depth() != 32)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        if (std::any_of(row + 1, row + image.width(), [first = row[0]](quint32 pixel) { return pixel != first; }))
            return false;
    }
    return true;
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
