#include "commonview/TiledImageView.h"

#include <QPainter>

#include <algorithm>

namespace {

// One corner: only the part of the whole image, drawn at its natural size at the point, that
// falls inside the corner's rectangle.
void drawPiece(QPainter* painter, const QImage& image, const QRectF& piece, const QPointF& at)
{
    painter->save();
    painter->setClipRect(piece.normalized(), Qt::IntersectClip);
    painter->drawImage(at, image);
    painter->restore();
}

// The part of the image at source (in points), pixels and density kept.
QImage cut(const QImage& image, const QRectF& source)
{
    if (image.isNull() || source.width() <= 0 || source.height() <= 0)
        return {};
    const qreal ratio = image.devicePixelRatio();
    QImage part = image.copy(QRectF(source.topLeft() * ratio, source.size() * ratio).toRect());
    part.setDevicePixelRatio(ratio);
    return part;
}

// A part repeated over the area from its top left, as one texture fill: the screen's veil, a
// 4 x 4 weave, drew copy by copy took some 49,000 clips and image draws on every paint.
void fillRepeated(QPainter* painter, const QImage& part, const QRectF& area)
{
    if (part.isNull() || area.width() <= 0 || area.height() <= 0)
        return;
    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    // The origin in points; a brush's own transform would count in the part's pixels.
    painter->setBrushOrigin(area.topLeft());
    painter->fillRect(area.toAlignedRect(), QBrush(part));
    painter->restore();
}

// How far the pieces along one axis reach from the start of the middle area: as many whole
// parts as cover the area (a count taken in single precision, as the layout counts), so the last
// edge piece may run on under the far corner. A part of no size is not counted and keeps to the area.
float reach(float area, float part)
{
    if (part <= 0)
        return area;
    const int count = int((area + part - 1) / part);
    return count > 0 ? float(count) * part : 0;
}

} // namespace

TiledImageView::TiledImageView(const QRectF& frame)
    : ui::View(frame)
{
    setBackgroundColor(Qt::transparent);
}

void TiledImageView::setImage(const QImage& image)
{
    m_image = image;
    cutParts();
}

void TiledImageView::setCapInsets(const ui::EdgeInsets& insets)
{
    m_capInsets = insets;
    cutParts();
}

void TiledImageView::cutParts()
{
    const qreal T = m_capInsets.top, L = m_capInsets.left, B = m_capInsets.bottom, R = m_capInsets.right;
    const QSizeF natural = m_image.deviceIndependentSize();
    const qreal iw = natural.width(), ih = natural.height();
    const qreal tw = iw - L - R, th = ih - T - B;
    m_middle = cut(m_image, QRectF(L, T, tw, th));
    m_top = cut(m_image, QRectF(L, 0, tw, T));
    m_bottom = cut(m_image, QRectF(L, ih - B, tw, B));
    m_left = cut(m_image, QRectF(0, T, L, th));
    m_right = cut(m_image, QRectF(iw - R, T, R, th));
}

void TiledImageView::draw(QPainter* painter, const QRectF& rect)
{
    ui::View::draw(painter, rect);
    if (m_image.isNull())
        return;

    const float T = float(m_capInsets.top), L = float(m_capInsets.left);
    const float B = float(m_capInsets.bottom), R = float(m_capInsets.right);
    const QSizeF natural = m_image.deviceIndependentSize();
    const float iw = float(natural.width()), ih = float(natural.height());
    const float W = float(rect.width()), H = float(rect.height());
    const float cw = W - L - R, ch = H - T - B;

    const float across = reach(cw, iw - L - R), down = reach(ch, ih - T - B);
    // The middle is cut at the far caps; the edge strips only at the view's bounds, and the
    // corners, drawn last, lie over whatever of them runs past the middle. A part with no width
    // or height (the caps leave nothing between them) is not repeated.
    const QRectF bounds(0, 0, W, H);
    fillRepeated(painter, m_middle, QRectF(L, T, std::min(cw, across), std::min(ch, down)));
    fillRepeated(painter, m_top, QRectF(L, 0, across, T) & bounds);
    fillRepeated(painter, m_bottom, QRectF(L, H - B, across, B) & bounds);
    fillRepeated(painter, m_left, QRectF(0, T, L, down) & bounds);
    fillRepeated(painter, m_right, QRectF(W - R, T, R, down) & bounds);
    drawPiece(painter, m_image, QRectF(0, 0, L, T), QPointF(0, 0));
    drawPiece(painter, m_image, QRectF(W - R, 0, R, T), QPointF(W - iw, 0));
    drawPiece(painter, m_image, QRectF(0, H - B, L, B), QPointF(0, H - ih));
    drawPiece(painter, m_image, QRectF(W - R, H - B, R, B), QPointF(W - iw, H - ih));
}
