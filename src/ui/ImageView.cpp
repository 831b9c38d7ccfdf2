/*
 * Paints one of two images, placed in the view by the content mode. Setters store their value and
 * request a repaint; draw() then picks the image, has placeImage() work out its rectangle from its
 * size in points, and passes both to the scaled cache.
 */
#include "ui/ImageView.h"

#include "ui/MainThreadCheck.h"

#include <QPainter>

namespace ui {

ImageView::ImageView(const QRectF& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const QImage& image)
    : ImageView(QRectF(QPointF(0, 0), pointSize(image)))
{
    m_image = image;
}

void ImageView::setImage(const QImage& image)
{
    checkMainThread(Q_FUNC_INFO);
    m_image = image;
    update();
}

void ImageView::setHighlightedImage(const QImage& image)
{
    checkMainThread(Q_FUNC_INFO);
    m_highlightedImage = image;
    update();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

QSizeF ImageView::pointSize(const QImage& image) { return image.isNull() ? QSizeF() : image.deviceIndependentSize(); }

QSizeF ImageView::sizeThatFits(const QSizeF&) const { return pointSize(m_image); }

QRectF ImageView::placeImage(const QSizeF& imageSize, const QRectF& rect, ContentMode mode)
{
    // Also keeps the divisions below from a zero width or height.
    if (imageSize.isEmpty())
        return {};
    QRectF placed(QPointF(0, 0), imageSize);
    switch (mode) {
    case ContentMode::ScaleToFill: return rect;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        const qreal sx = rect.width() / imageSize.width();
        const qreal sy = rect.height() / imageSize.height();
        // A 100x50 image in a 200x200 rectangle gives sx 2 and sy 4: fit takes 2 and yields
        // 200x100, fill takes 4 and yields 400x200, overflowing equally left and right.
        const qreal s = mode == ContentMode::ScaleAspectFit ? qMin(sx, sy) : qMax(sx, sy);
        placed.setSize(imageSize * s);
        placed.moveCenter(rect.center());
        return placed;
    }
    case ContentMode::Center: placed.moveCenter(rect.center()); return placed;
    case ContentMode::TopLeft: placed.moveTopLeft(rect.topLeft()); return placed;
    }
    return rect;
}

void ImageView::draw(QPainter* painter, const QRectF& rect)
{
    // Without a highlighted image, a highlighted view keeps showing the normal one.
    const QImage& shown = m_highlighted && !m_highlightedImage.isNull() ? m_highlightedImage : m_image;
    if (shown.isNull())
        return;
    // Like the tablet, an image that overflows is cut only by a clipping view.
    m_scaledCache.draw(painter, placeImage(pointSize(shown), rect, m_mode), shown);
}

} // namespace ui
