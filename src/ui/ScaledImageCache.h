#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

namespace ui {

// Draws an image stretched over a rectangle, keeping the image scaled to the device size it
// last took, so that repainting an unchanged view copies pixels instead of scaling them again.
// Only the part that can reach the device is scaled when the image overflows it by far.
class ScaledImageCache {
public:
    void draw(QPainter* painter, const QRectF& target, const QImage& image);

private:
    // Larger results are not kept; those are drawn cut to what the device shows.
    static constexpr qint64 kMaxKeptPixels = 4 * 1024 * 1024;

    static void drawVisiblePart(QPainter* painter, const QRectF& target, const QImage& image);
    static QImage smoothlyScaled(const QImage& image, const QSize& size);
    static bool columnsAlike(const QImage& image);

    qint64 m_key = 0;
    QSize m_size;
    QImage m_scaled;
};

} // namespace ui
