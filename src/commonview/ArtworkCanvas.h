#pragma once

#include <QHash>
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
    // A table's drawing of a name: its size in points and how to paint it.
    struct Drawing {
        QSizeF size;
        Paint paint;
    };
    using Drawings = QHash<QString, Drawing>;

    ArtworkCanvas() = delete;

    // The shipped image; else paint's drawing of size points; null when neither is there.
    static QImage shippedOr(const QString& name, const QSizeF& size, const Paint& paint);
    // The shipped image; else the drawing the table holds for name; null when neither is there.
    static QImage shippedOr(const QString& name, const Drawings& drawings);
    // paint's drawing of size points on a clear canvas, antialiased.
    static QImage draw(const QSizeF& size, const Paint& paint);
};
