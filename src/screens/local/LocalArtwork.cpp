#include "screens/local/LocalArtwork.h"

#include "commonview/ArtworkCanvas.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using Paint = ArtworkCanvas::Paint;

constexpr QRgb kGrey = 0xffa9a39a;
constexpr QRgb kAccent = 0xff0ea9e4;

// The icons are narrow: a cell's title starts 15 pt from its left edge in portrait, and the
// icons of half the cells stand at that edge.
const QSizeF kIconSize(14, 24);

// The glyph's box, 11 pt square on the icon's middle, kept off the icon's outer edge: the tab
// bar's shadow covers a few points of the strip's left edge, its shaded column the right one.
QRectF glyphBox(const QRectF& r, bool atRight)
{
    const qreal side = 11;
    return QRectF(atRight ? r.left() : r.right() - side, r.center().y() - side / 2, side, side);
}

using Glyph = std::function<void(QPainter&, const QRectF&)>;

Paint icon(QRgb ink, const Glyph& glyph, bool atRight)
{
    return [ink, glyph, atRight](QPainter& p, const QRectF& r) {
        p.setPen(QPen(QColor::fromRgba(ink), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        glyph(p, glyphBox(r, atRight));
    };
}

void note(QPainter& p, const QRectF& b)
{
    const QRectF head(b.left(), b.bottom() - 4.5, 5.5, 4.5);
    p.save();
    p.setBrush(p.pen().color());
    p.drawEllipse(head);
    p.restore();
    p.drawLine(QPointF(head.right(), head.center().y()), QPointF(head.right(), b.top()));
    p.drawLine(QPointF(head.right(), b.top()), QPointF(b.right(), b.top() + 3));
}

void arrowDown(QPainter& p, const QRectF& b)
{
    const qreal x = b.center().x();
    p.drawLine(QPointF(x, b.top()), QPointF(x, b.bottom() - 3));
    p.drawPolyline(QPolygonF({{b.left() + 2, b.center().y()}, {x, b.bottom() - 3}, {b.right() - 2, b.center().y()}}));
    p.drawLine(QPointF(b.left(), b.bottom()), QPointF(b.right(), b.bottom()));
}

void heart(QPainter& p, const QRectF& b)
{
    QPainterPath path;
    const qreal x = b.center().x();
    path.moveTo(x, b.bottom());
    path.cubicTo(b.left() - 2, b.center().y(), b.left() + 1, b.top() - 2, x, b.top() + 3);
    path.cubicTo(b.right() - 1, b.top() - 2, b.right() + 2, b.center().y(), x, b.bottom());
    p.drawPath(path);
}

void list(QPainter& p, const QRectF& b)
{
    for (int i = 0; i < 3; ++i) {
        const qreal y = b.top() + 1 + i * (b.height() - 2) / 2;
        p.drawLine(QPointF(b.left(), y), QPointF(b.left() + 1, y));
        p.drawLine(QPointF(b.left() + 4, y), QPointF(b.right(), y));
    }
}

void cloud(QPainter& p, const QRectF& b)
{
    QPainterPath path;
    const qreal base = b.bottom() - 2;
    path.addEllipse(QRectF(b.left(), base - 5, 5, 5));
    path.addEllipse(QRectF(b.left() + 2.5, b.top() + 2, 7, 7));
    path.addEllipse(QRectF(b.right() - 5, base - 5, 5, 5));
    path.addRect(QRectF(b.left() + 2.5, base - 2.5, b.width() - 5, 2.5));
    p.drawPath(path.simplified());
}

void clock(QPainter& p, const QRectF& b)
{
    p.drawEllipse(b);
    const QPointF c = b.center();
    p.drawLine(c, QPointF(c.x(), b.top() + 2.5));
    p.drawLine(c, QPointF(b.right() - 3, c.y()));
}

Paint badge()
{
    return [](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe8, 0x45, 0x3c));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    };
}

const ArtworkCanvas::Drawings& arts()
{
    static const ArtworkCanvas::Drawings table = [] {
        // The side each cell's icon stands on (its icon type): the glyph keeps off that edge.
        struct Icon {
            const char* name;
            Glyph glyph;
            bool atRight;
        };
        const QList<Icon> icons = {
            {"localmusic", note, true},    {"down", arrowDown, false},  {"love", heart, true},
            {"localcollect", list, false}, {"netcollect", cloud, true}, {"recentlyplay", clock, false},
        };
        ArtworkCanvas::Drawings arts;
        for (const Icon& i : icons) {
            const QString stem = QStringLiteral("persistenceimage.bundle/") + QLatin1String(i.name);
            arts.insert(stem + QLatin1String("-nomal.png"), {kIconSize, icon(kGrey, i.glyph, i.atRight)});
            arts.insert(stem + QLatin1String("-click.png"), {kIconSize, icon(kAccent, i.glyph, i.atRight)});
        }
        // Wide enough for "99+" in the badge's 13-pt figures.
        arts.insert(QStringLiteral("persistenceimage.bundle/numbertip.png"), {QSizeF(26, 18), badge()});
        return arts;
    }();
    return table;
}

} // namespace

QImage LocalArtwork::named(const QString& name) { return ArtworkCanvas::shippedOr(name, arts()); }
