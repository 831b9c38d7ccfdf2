#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

// Where the artwork tables of the widgets meet the bundle: the shipped image of a name, else the
// table's drawing of it at the screen's scale (ui::Image::drawScale).
class ArtworkCanvas {
public:
    using Paint = std::function<void(QPainter& painter, const QRectF& rect)>;

    ArtworkCanvas() = delete;

    // The shipped image; else paint's drawing of size points; null when neither is there.
    static QImage shippedOr(const QString& name, const QSizeF& size, const Paint& paint);
    // paint's drawing of size points on a clear canvas, antialiased.
    static QImage draw(const QSizeF& size, const Paint& paint);
};
