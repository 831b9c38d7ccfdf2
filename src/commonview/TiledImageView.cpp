#include "commonview/TiledImageView.h"

#include <QPainter>

namespace {

// One piece: only the part of the whole image, drawn at its natural size at the point, that
// falls inside the piece's rectangle.
void drawPiece(QPainter* painter, const QImage& image, const QRectF& piece, const QPointF& at)
{
    painter->save();
    painter->setClipRect(piece.normalized(), Qt::IntersectClip);
    painter->drawImage(at, image);
    painter->restore();
}

} // namespace

TiledImageView::TiledImageView(const QRectF& frame)
    : ui::View(frame)
{
    setBackgroundColor(Qt::transparent);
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
    const float tw = iw - L - R, th = ih - T - B;
    const float cw = W - L - R, ch = H - T - B;

    // A middle part with no width or height cannot be repeated: only the corners are drawn.
    const int columns = tw > 0 ? int((cw + tw - 1) / tw) : 0;
    const int rows = th > 0 ? int((ch + th - 1) / th) : 0;

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const float x = L + c * tw, y = T + r * th;
            const float w = x + tw > W - R ? (W - R) - x : tw;
            const float h = y + th > H - B ? (H - B) - y : th;
            drawPiece(painter, m_image, QRectF(x, y, w, h), QPointF(x - L, y - T));
        }
    }
    for (int c = 0; c < columns; ++c) {
        const float x = L + c * tw;
        drawPiece(painter, m_image, QRectF(x, 0, tw, T), QPointF(c * tw, 0));
        drawPiece(painter, m_image, QRectF(x, H - B, tw, B), QPointF(c * tw, H - ih));
    }
    for (int r = 0; r < rows; ++r) {
        const float y = T + r * th;
        drawPiece(painter, m_image, QRectF(0, y, L, th), QPointF(0, r * th));
        drawPiece(painter, m_image, QRectF(W - R, y, R, th), QPointF(W - iw, r * th));
    }
    drawPiece(painter, m_image, QRectF(0, 0, L, T), QPointF(0, 0));
    drawPiece(painter, m_image, QRectF(W - R, 0, R, T), QPointF(W - iw, 0));
    drawPiece(painter, m_image, QRectF(0, H - B, L, B), QPointF(0, H - ih));
    drawPiece(painter, m_image, QRectF(W - R, H - B, R, B), QPointF(W - iw, H - ih));
}
