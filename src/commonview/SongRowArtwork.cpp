/*
 * Supplies the pictures used in song rows, asked for by file name. `skinned` asks the skin manager
 * first and turns to `named` when that gives a null image; `named` hands the name and the table of
 * drawings to ArtworkCanvas. The table ties a name to a size and to a function that paints with
 * QPainter, placing its shapes relative to the rectangle it receives.
 */
#include "commonview/SongRowArtwork.h"

#include "commonview/ArtworkCanvas.h"
#include "commonview/UIImageSkinManager.h"
#include "foundation/UIFontMXFont.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBlue(0x0E, 0xA9, 0xE4);
const QColor kGrey(0x9A, 0x96, 0x90);

void drawCue(QPainter& p, const QRectF& r, const QColor& ink)
{
    // Three lines of a queue and a small play mark at their end.
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    // The lines lie at y 4, 10 and 16; the last stops at x 10 instead of 14 to leave room for the
    // play mark, which spans x 12 to 18 in a rectangle 19 wide.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(r.left() + 2, r.top() + 4 + i * 6), QPointF(r.left() + (i == 2 ? 10 : 14), r.top() + 4 + i * 6));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(r.right() - 7, r.top() + 10), QPointF(r.right() - 1, r.top() + 13.5),
                             QPointF(r.right() - 7, r.top() + 17)}));
}

void drawDownload(QPainter& p, const QRectF& r, const QColor& ink)
{
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal cx = r.center().x();
    // In a 19 x 19 rectangle the shaft runs from y 2 to 12, the arms of the head start at y 7 and
    // the base line lies at y 17.
    p.drawLine(QPointF(cx, r.top() + 2), QPointF(cx, r.bottom() - 7));
    p.drawPolyline(QPolygonF({QPointF(cx - 5, r.bottom() - 12), QPointF(cx, r.bottom() - 7), QPointF(cx + 5, r.bottom() - 12)}));
    p.drawLine(QPointF(r.left() + 2, r.bottom() - 2), QPointF(r.right() - 2, r.bottom() - 2));
}

void drawFlag(QPainter& p, const QRectF& r, const QColor& fill, const QString& text)
{
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
    // Text is drawn with the pen, so the NoPen used for the shape has to be replaced first or no
    // letters would appear.
    p.setPen(Qt::white);
    QFont font = UIFontMXFont::MXFontWithSize(9);
    font.setBold(true);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, text);
}

void drawCheck(QPainter& p, const QRectF& r, bool checked)
{
    const QRectF box = r.adjusted(1, 1, -1, -1);
    p.setPen(QPen(checked ? kBlue : kGrey, 1.5));
    p.setBrush(checked ? QBrush(kBlue) : QBrush(Qt::white));
    p.drawEllipse(box);
    if (checked) {
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The tick uses fixed offsets from the box's corner, fitted to the 17 x 17 box of a 19 x
        // 19 picture; it does not scale with another size.
        p.drawPolyline(QPolygonF({box.topLeft() + QPointF(4, 9), box.topLeft() + QPointF(7.5, 12.5),
                                  box.topLeft() + QPointF(13, 5)}));
    }
}

void drawArrow(QPainter& p, const QRectF& r)
{
    // The two strokes form a chevron pointing right, its tip at x 13, y 9.5 in a 19 x 19
    // rectangle.
    p.setPen(QPen(kGrey, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(r.left() + 6, r.top() + 3), QPointF(r.right() - 6, r.center().y()),
                              QPointF(r.left() + 6, r.bottom() - 3)}));
}

void drawSinger(QPainter& p, const QRectF& r)
{
    p.fillRect(r, QColor(0xDD, 0xD8, 0xD0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF8, 0xF4, 0xEF));
    const qreal w = r.width();
    p.drawEllipse(QPointF(r.center().x(), r.top() + w * 0.38), w * 0.18, w * 0.18);
    // The shoulders are a circle centred below the rectangle: at 75 x 75 the centre is at y 82.5
    // and the radius is 27, so only the part from y 55.5 down to 75 lies inside.
    p.drawEllipse(QPointF(r.center().x(), r.bottom() + w * 0.1), w * 0.36, w * 0.36);
}

const ArtworkCanvas::Drawings& rowArts()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for later callers.
    static const ArtworkCanvas::Drawings table = {
        {QStringLiteral("hd_cuebutton.png"), {{19, 19}, [](QPainter& p, const QRectF& r) { drawCue(p, r, kGrey); }}},
        {QStringLiteral("hd_download.png"), {{19, 19}, [](QPainter& p, const QRectF& r) { drawDownload(p, r, kGrey); }}},
        {QStringLiteral("hd_download_press.png"),
         {{19, 19}, [](QPainter& p, const QRectF& r) { drawDownload(p, r, kBlue); }}},
        {QStringLiteral("hd_hqflag.png"),
         {{22, 12}, [](QPainter& p, const QRectF& r) { drawFlag(p, r, QColor(0xF0, 0x8C, 0x1E), QStringLiteral("HQ")); }}},
        // The HQ badge of the add-songs page's rows.
        {QStringLiteral("hd_flag.png"),
         {{22, 12}, [](QPainter& p, const QRectF& r) { drawFlag(p, r, QColor(0xF0, 0x8C, 0x1E), QStringLiteral("HQ")); }}},
        {QStringLiteral("hd_newflag.png"),
         {{22, 12}, [](QPainter& p, const QRectF& r) { drawFlag(p, r, QColor(0xE5, 0x3E, 0x3E), QStringLiteral("NEW")); }}},
        {QStringLiteral("simpleTableViewSeparator.png"),
         {{4, 2},
          [](QPainter& p, const QRectF& r) {
              p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), QColor(0xDC, 0xD8, 0xD2));
              p.fillRect(QRectF(r.left(), r.top() + 1, r.width(), 1), QColor(0xFF, 0xFF, 0xFF));
          }}},
        {QStringLiteral("checkviewnomal.png"), {{19, 19}, [](QPainter& p, const QRectF& r) { drawCheck(p, r, false); }}},
        {QStringLiteral("checkviewclick.png"), {{19, 19}, [](QPainter& p, const QRectF& r) { drawCheck(p, r, true); }}},
        {QStringLiteral("search_arrow.png"), {{19, 19}, drawArrow}},
        {QStringLiteral("search_singer_default.png"), {{75, 75}, drawSinger}},
    };
    return table;
}

} // namespace

QImage SongRowArtwork::skinned(const QString& name)
{
    const QImage shipped = UIImageSkinManager::imageNamed(name, UIImageSkinManager::None);
    return shipped.isNull() ? named(name) : shipped;
}

QImage SongRowArtwork::named(const QString& name)
{
    return ArtworkCanvas::shippedOr(name, rowArts());
}
