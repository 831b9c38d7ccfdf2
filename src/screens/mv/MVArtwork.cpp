/*
 * Supplies pictures by name to the MV and search screens. image() asks for a shipped picture on
 * every call; failing that it looks in a table of earlier drawings, and only then calls draw(),
 * which picks a painting function by the name and gives a null image for a name it does not know.
 * A null result passes the name on to WidgetArtwork. The painting functions all work through
 * Canvas, so they lay out in points while the image has twice as many pixels each way.
 */
#include "screens/mv/MVArtwork.h"

#include "commonview/WidgetArtwork.h"
#include "foundation/UIFontMXFont.h"
#include "ui/Image.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kScale = 2;
const QColor kBlue(0x28, 0x9a, 0xbf);
const QColor kLight(0xbb, 0xbb, 0xbb);

// A transparent image with a painter already open on it. Sizes are in points: a 157 by 90 canvas
// holds 314 by 180 pixels. The image is declared before the painter because members are destroyed
// in reverse order, and a painter must go before the image it paints on.
struct Canvas {
    QImage image;
    QPainter p;
    Canvas(qreal w, qreal h)
        : image(int(w * kScale), int(h * kScale), QImage::Format_ARGB32_Premultiplied)
    {
        // The ratio is set before the painter begins, so that the painter scales point coordinates
        // to pixels.
        image.setDevicePixelRatio(kScale);
        // A new QImage holds uninitialised memory, so it is cleared before anything is painted
        // over it.
        image.fill(Qt::transparent);
        p.begin(&image);
        p.setRenderHint(QPainter::Antialiasing);
    }
    QImage done()
    {
        // The painter ends first because a QImage copied while it is still being painted on is
        // copied in full instead of shared. Nothing can be drawn on the canvas after this.
        p.end();
        return image;
    }
};

QImage panel(qreal w, qreal h, const QColor& fill, qreal radius = 0)
{
    Canvas c(w, h);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(fill);
    c.p.drawRoundedRect(QRectF(0, 0, w, h), radius, radius);
    return c.done();
}

QImage labelled(qreal w, qreal h, const QString& text, const QColor& fill, const QColor& ink, qreal size)
{
    Canvas c(w, h);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(fill);
    c.p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 6, 6);
    c.p.setPen(ink);
    c.p.setFont(UIFontMXFont::boldMXFontWithSize(size));
    c.p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, text);
    return c.done();
}

// Both shapes centre on y = 25 of the 50-point height. The pause bars cover x 10 to 17 and 23 to
// 30, mirrored about x = 20.
QImage playGlyph(bool pause, bool pressed)
{
    Canvas c(40, 50);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(pressed ? kBlue : kLight);
    if (pause) {
        c.p.drawRect(QRectF(10, 12, 7, 26));
        c.p.drawRect(QRectF(23, 12, 7, 26));
    } else {
        c.p.drawPolygon(QPolygonF({QPointF(10, 10), QPointF(34, 25), QPointF(10, 40)}));
    }
    return c.done();
}

QImage bigButton(const QString& text, bool pressed)
{
    Canvas c(175, 140);
    c.p.setPen(QPen(Qt::white, 3));
    c.p.setBrush(pressed ? QColor(0, 0, 0, 200) : QColor(0, 0, 0, 140));
    // The 3-point outline is centred on the rectangle's edge, so it spans 0.5 to 174.5 across and
    // stays inside the 175-point canvas. The same white pen then writes the text.
    c.p.drawRoundedRect(QRectF(2, 2, 171, 136), 16, 16);
    c.p.setFont(UIFontMXFont::boldMXFontWithSize(26));
    c.p.drawText(QRectF(0, 0, 175, 140), Qt::AlignCenter, text);
    return c.done();
}

QImage thumbnailFrame()
{
    Canvas c(157, 90);
    c.p.setPen(QPen(QColor(0xd8, 0xd2, 0xca), 2));
    c.p.setBrush(QColor(0xe9, 0xe5, 0xde));
    c.p.drawRect(QRectF(1, 1, 155, 88));
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(QColor(0xc8, 0xc2, 0xba));
    c.p.drawPolygon(QPolygonF({QPointF(68, 30), QPointF(92, 45), QPointF(68, 60)}));
    return c.done();
}

QImage searchField(qreal w)
{
    Canvas c(w, 40);
    c.p.setPen(QPen(QColor(0xd0, 0xca, 0xc2), 1.5));
    c.p.setBrush(Qt::white);
    // A radius of 19 is half the 38-point height, which makes both ends semicircles.
    c.p.drawRoundedRect(QRectF(1, 1, w - 2, 38), 19, 19);
    return c.done();
}

QImage magnifier()
{
    Canvas c(14, 14);
    c.p.setPen(QPen(QColor(0x99, 0x99, 0x99), 2));
    c.p.drawEllipse(QRectF(1, 1, 9, 9));
    // The handle starts about 4.95 points from the ring's centre at (5.5, 5.5). The ring's stroke
    // covers 3.5 to 5.5 points, so the two join without a gap.
    c.p.drawLine(QPointF(9, 9), QPointF(13, 13));
    return c.done();
}

QImage tabButton(const QString& text, bool selected)
{
    Q_UNUSED(text);
    return panel(150, 50, selected ? QColor(0x28, 0x9a, 0xbf) : QColor(0x9a, 0x94, 0x8c));
}

QImage draw(const QString& name)
{
    // The pressed state is read from the name alone, so a branch matching by prefix serves both
    // states of a button with one line.
    const bool pressed = name.contains(QLatin1String("press")) || name.contains(QLatin1String("click"));
    if (name == QLatin1String("hd_mvnavigation.png"))
        return panel(64, 45, QColor(0x1c, 0x1c, 0x1c, 230));
    if (name == QLatin1String("hd_mvcontrol.png"))
        return panel(64, 95, QColor(0x1c, 0x1c, 0x1c, 230));
    if (name == QLatin1String("hd_mvcutLine.png"))
        return panel(2, 45, QColor(0x40, 0x40, 0x40));
    if (name.startsWith(QLatin1String("hd_mvreturn")))
        return labelled(104, 45, QStringLiteral("返回"), Qt::transparent, pressed ? kBlue : kLight, 18);
    // "hd_mvCached.png" also starts with "hd_mvCache"; without the second test it would be caught
    // here and never reach its own branch below.
    if (name.startsWith(QLatin1String("hd_mvCache")) && !name.startsWith(QLatin1String("hd_mvCached")))
        return labelled(104, 45, QStringLiteral("缓存"), Qt::transparent, pressed ? kBlue : kLight, 18);
    if (name == QLatin1String("hd_mvCached.png"))
        return labelled(104, 45, QStringLiteral("已缓存"), Qt::transparent, kBlue, 18);
    if (name == QLatin1String("hd_mvplay.png"))
        return playGlyph(false, false);
    if (name == QLatin1String("hd_mvpause.png"))
        return playGlyph(true, false);
    if (name.startsWith(QLatin1String("hd_mvEndReturn")))
        return bigButton(QStringLiteral("返回"), pressed);
    if (name.startsWith(QLatin1String("hd_mvEndRestart")))
        return bigButton(QStringLiteral("重播"), pressed);
    if (name.startsWith(QLatin1String("hd_mvSave")))
        return bigButton(QStringLiteral("缓存"), pressed);
    if (name == QLatin1String("hd_finishSaveMV.png"))
        return bigButton(QStringLiteral("已缓存"), false);
    if (name == QLatin1String("hd_mvlogo.png"))
        return labelled(160, 90, QStringLiteral("MV"), QColor(0x28, 0x28, 0x28), kLight, 40);
    if (name == QLatin1String("mv_normal.png"))
        return thumbnailFrame();
    if (name == QLatin1String("hd_nomv.png"))
        return labelled(190, 170, QStringLiteral("MV"), QColor(0xe0, 0xdb, 0xd4), QColor(0xb0, 0xaa, 0xa2), 48);
    if (name == QLatin1String("searchField_bg_long.png"))
        return searchField(538);
    if (name == QLatin1String("searchField_bg_short.png"))
        return searchField(461);
    if (name == QLatin1String("search_icon.png"))
        return magnifier();
    if (name.startsWith(QLatin1String("searchView_cancel")))
        return labelled(61, 40, QStringLiteral("取消"), Qt::transparent, pressed ? kBlue : QColor(0x66, 0x66, 0x66), 16);
    if (name == QLatin1String("searchView_header_bg.png"))
        return panel(8, 2, QColor(0xdb, 0xd6, 0xd1));
    if (name == QLatin1String("search_view_bgColor.png"))
        return panel(8, 25, QColor(0xef, 0xeb, 0xe5));
    if (name == QLatin1String("search_view_hot_icon.png"))
        return labelled(30, 12, QStringLiteral("HOT"), QColor(0xe8, 0x5a, 0x3c), Qt::white, 8);
    if (name == QLatin1String("search_hot_click.png") || name == QLatin1String("search_line.png"))
        return panel(8, 8, QColor(0xee, 0xeb, 0xe7));
    if (name.startsWith(QLatin1String("musicBtn_")))
        return tabButton(QString(), name.contains(QLatin1String("click")));
    if (name.startsWith(QLatin1String("MVBtn_")))
        return tabButton(QString(), name.contains(QLatin1String("click")));
    if (name == QLatin1String("simpleTableViewSeparator.png"))
        return panel(8, 2, QColor(0xdb, 0xd6, 0xd1));
    if (name.startsWith(QLatin1String("collectionDelect_")))
        return labelled(26, 28, QStringLiteral("×"), pressed ? QColor(0xb8, 0x3a, 0x22) : QColor(0xe8, 0x5a, 0x3c), Qt::white, 18);
    if (name == QLatin1String("hd_mvprogressview_left.png"))
        return panel(4, 9, kBlue);
    if (name == QLatin1String("hd_mvprogressview_right.png"))
        return panel(4, 9, QColor(0x55, 0x55, 0x55));
    return {};
}

} // namespace

QImage MVArtwork::image(const QString& name)
{
    const QImage shipped = ui::Image::named(name);
    if (!shipped.isNull())
        return shipped;
    static QHash<QString, QImage> drawn;
    auto it = drawn.find(name);
    if (it == drawn.end()) {
        const QImage own = draw(name);
        // The result is stored even when both sources give a null image, so an unknown name is not
        // tried again.
        it = drawn.insert(name, own.isNull() ? WidgetArtwork::draw(name) : own);
    }
    return it.value();
}
