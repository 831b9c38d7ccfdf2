/*
 * Draws an image as three by three pieces, of which only the middle row and column change size.
 * The view keeps the two caps and picks the normal or highlighted image; drawStretched() does the
 * painting and needs no view. split() finds the edges of each axis on its own, and a double loop
 * draws the pieces that have an area.
 */
#include "commonview/StretchableImageView.h"

#include <QPainter>

namespace {

// Splits one side into [cap, one stretching unit, rest]; without a cap the whole side stretches.
struct Split {
    qreal source[4]; // edges in the image, points
    qreal target[4]; // edges in the target
};

Split split(qreal imageLength, qreal targetStart, qreal targetLength, int cap)
{
    // Without a usable cap the outer pieces get no length and the middle one takes the whole side.
    if (cap <= 0 || cap + 1 > imageLength)
        return {{0, 0, imageLength, imageLength},
                {targetStart, targetStart, targetStart + targetLength, targetStart + targetLength}};
    // An image 20 long with a cap of 9 has the edges 0, 9, 10, 20; in a target from 0 to 100 they
    // become 0, 9, 90, 100.
    const qreal rest = imageLength - cap - 1;
    return {{0, qreal(cap), qreal(cap) + 1, imageLength},
            {targetStart, targetStart + cap, targetStart + targetLength - rest, targetStart + targetLength}};
}

} // namespace

StretchableImageView::StretchableImageView(const QRectF& frame, const QImage& image, int leftCapWidth, int topCapHeight)
    : ui::ImageView(frame)
    , m_leftCap(leftCapWidth)
    , m_topCap(topCapHeight)
{
    setImage(image);
}

void StretchableImageView::draw(QPainter* painter, const QRectF& rect)
{
    const QImage& shown = isHighlighted() && !highlightedImage().isNull() ? highlightedImage() : image();
    drawStretched(painter, shown, rect, m_leftCap, m_topCap);
}

void StretchableImageView::drawStretched(QPainter* painter, const QImage& image, const QRectF& target, int leftCapWidth,
                                         int topCapHeight)
{
    if (image.isNull() || target.isEmpty())
        return;
    const QSizeF size = image.deviceIndependentSize();
    const qreal ratio = image.devicePixelRatio();
    const Split h = split(size.width(), target.left(), target.width(), leftCapWidth);
    const Split v = split(size.height(), target.top(), target.height(), topCapHeight);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(h.target[column], v.target[row]), QPointF(h.target[column + 1], v.target[row + 1]));
            // The painter takes the source rectangle in pixels, while split() counts in points.
            const QRectF from(QPointF(h.source[column] * ratio, v.source[row] * ratio),
                              QPointF(h.source[column + 1] * ratio, v.source[row + 1] * ratio));
            // In a target shorter than both caps together the middle piece turns negative and is
            // left out, and the far cap overlaps the near one.
            if (to.width() > 0 && to.height() > 0 && from.width() > 0 && from.height() > 0)
                painter->drawImage(to, image, from);
        }
    }
}
