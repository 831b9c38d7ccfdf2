/*
 * Finds a picture by name in three steps, the bundle's file, a file of the bare name, then a
 * picture painted here, and caches the outcome. Painting goes by name too: drawn() first tries the
 * backgrounds and other pictures with a look of their own, then hands what is left to drawGlyph(),
 * which picks a shape by how the name begins and a colour by whether it contains "click". An
 * unknown name gets a plain ring rather than a null image.
 */
#include "screens/nowplaying/PlayViewImage.h"

#include "commonview/ArtworkCanvas.h"
#include "ui/Image.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage canvas(int w, int h)
{
    // A new QImage holds uninitialized pixels, so it is cleared before anything is painted with
    // see-through parts.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QColor ink(const QString& name)
{
    // A "click" anywhere in the name means the accent colour, so one shape in drawGlyph() serves
    // both the normal and the clicked picture.
    return name.contains(QStringLiteral("click")) ? QColor(0x0e, 0xa9, 0xe4) : QColor(Qt::white);
}

// Glyphs on a 64 x 64 canvas.
void drawGlyph(QPainter& p, const QString& name)
{
    const QColor color = ink(name);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Shapes start as outlines. A branch that wants a filled part sets the brush itself.
    p.setBrush(Qt::NoBrush);
    // The tests look only at the beginning of the name, so endings for a state or a file type
    // reach the same shape.
    if (name.startsWith(QStringLiteral("playbar_playbtn"))) {
        p.drawEllipse(QRectF(4, 4, 56, 56));
        // Set after the ring is drawn: set earlier, it would fill the disc with the triangle's own
        // colour and the triangle would vanish in it.
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{26, 18}, {48, 32}, {26, 46}}));
    } else if (name.startsWith(QStringLiteral("playbar_pausebtn"))) {
        p.drawEllipse(QRectF(4, 4, 56, 56));
        p.setBrush(color);
        p.drawRect(QRectF(22, 20, 6, 24));
        p.drawRect(QRectF(36, 20, 6, 24));
    } else if (name.startsWith(QStringLiteral("playbar_prebtn"))) {
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{44, 18}, {24, 32}, {44, 46}}));
        p.drawLine(QPointF(20, 18), QPointF(20, 46));
    } else if (name.startsWith(QStringLiteral("playbar_nextbtn"))) {
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{20, 18}, {40, 32}, {20, 46}}));
        p.drawLine(QPointF(44, 18), QPointF(44, 46));
    } else if (name.startsWith(QStringLiteral("playbar_repeatList"))) {
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This one starts at 30 degrees and sweeps 300 to end at 330, which leaves a gap of 60
        // degrees on the right.
        p.drawArc(QRectF(12, 16, 40, 32), 30 * 16, 300 * 16);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{46, 10}, {54, 22}, {40, 22}}));
    } else if (name.startsWith(QStringLiteral("playbar_randPlay"))) {
        p.drawLine(QPointF(10, 20), QPointF(54, 44));
        p.drawLine(QPointF(10, 44), QPointF(54, 20));
    } else if (name.startsWith(QStringLiteral("playbar_repeatOne"))) {
        p.drawArc(QRectF(12, 16, 40, 32), 30 * 16, 300 * 16);
        p.drawLine(QPointF(32, 24), QPointF(32, 40));
    } else if (name.startsWith(QStringLiteral("playbar_playlist"))) {
        for (int y : {18, 32, 46})
            p.drawLine(QPointF(12, y), QPointF(52, y));
    } else if (name.startsWith(QStringLiteral("playbar_voice"))) {
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{10, 26}, {22, 26}, {34, 14}, {34, 50}, {22, 38}, {10, 38}}));
        p.setBrush(Qt::NoBrush);
        // From -60 degrees over 120 to +60: only the right side of the ellipse, bulging away from
        // the speaker.
        p.drawArc(QRectF(30, 20, 20, 24), -60 * 16, 120 * 16);
    } else if (name.startsWith(QStringLiteral("back"))) {
        p.drawEllipse(QRectF(4, 4, 56, 56));
        p.drawPolyline(QPolygonF({{36, 18}, {22, 32}, {36, 46}}));
    } else if (name.startsWith(QStringLiteral("love"))) {
        QPainterPath heart;
        // The path starts at the lower tip, climbs the left lobe to the notch at (32, 22) and
        // comes down the right lobe to the tip again, so it is closed and can be filled.
        heart.moveTo(32, 52);
        heart.cubicTo(4, 32, 14, 8, 32, 22);
        heart.cubicTo(50, 8, 60, 32, 32, 52);
        if (name.contains(QStringLiteral("hover")))
            p.setBrush(QColor(0xe4, 0x3b, 0x4e));
        p.drawPath(heart);
    } else if (name.startsWith(QStringLiteral("collect"))) {
        p.drawEllipse(QRectF(8, 8, 48, 48));
        p.drawLine(QPointF(32, 20), QPointF(32, 44));
        p.drawLine(QPointF(20, 32), QPointF(44, 32));
    } else if (name.startsWith(QStringLiteral("download"))) {
        p.drawLine(QPointF(32, 12), QPointF(32, 42));
        p.drawPolyline(QPolygonF({{20, 30}, {32, 42}, {44, 30}}));
        p.drawLine(QPointF(14, 52), QPointF(50, 52));
    } else if (name.startsWith(QStringLiteral("arrowsUp"))) {
        p.drawPolyline(QPolygonF({{18, 40}, {32, 24}, {46, 40}}));
    } else if (name.startsWith(QStringLiteral("arrowsDown"))) {
        p.drawPolyline(QPolygonF({{18, 24}, {32, 40}, {46, 24}}));
    } else if (name.startsWith(QStringLiteral("rightrecover"))) {
        // Starts at 60 degrees and sweeps 300 to end at three o'clock, so the gap lies at the
        // upper right.
        p.drawArc(QRectF(16, 16, 32, 32), 60 * 16, 300 * 16);
    } else if (name.startsWith(QStringLiteral("searchLyric"))) {
        p.drawEllipse(QRectF(14, 14, 26, 26));
        p.drawLine(QPointF(37, 37), QPointF(50, 50));
    } else if (name.startsWith(QStringLiteral("simplifyLyric"))) {
        // The spacing is an integer share of 28: four rows lie at y = 22, 29, 36 and 43, two rows
        // at 22 and 36.
        const int rows = name.startsWith(QStringLiteral("simplifyLyric2")) ? 2 : 4;
        for (int i = 0; i < rows; ++i)
            p.drawLine(QPointF(14, 18 + i * 28 / rows + 4), QPointF(50, 18 + i * 28 / rows + 4));
    } else if (name.startsWith(QStringLiteral("share"))) {
        // Three joined dots: the usual share sign.
        p.drawLine(QPointF(20, 32), QPointF(44, 18));
        p.drawLine(QPointF(20, 32), QPointF(44, 46));
        p.setBrush(color);
        for (const QPointF& c : {QPointF(20, 32), QPointF(44, 18), QPointF(44, 46)})
            p.drawEllipse(c, 6, 6);
    } else {
        // The fallback for names that match no branch above.
        p.drawEllipse(QRectF(14, 14, 36, 36));
    }
}

} // namespace

QImage PlayViewImage::named(const QString& name)
{
    // Entries stay for the life of the process, painted ones included, so a file that appears
    // after the first request for its name is not picked up.
    static QHash<QString, QImage> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QImage image = ui::Image::named(QStringLiteral("playview.bundle/") + name);
    if (image.isNull())
        image = ui::Image::named(name);
    if (image.isNull())
        image = drawn(name);
    cache.insert(name, image);
    return image;
}

QImage PlayViewImage::roundedRect(const QSizeF& size)
{
    // The 1-wide pen is centred on the path, half of it outside. The inset of 0.5 keeps the whole
    // rim within the image. The result is not cached, so each call paints anew.
    return ArtworkCanvas::draw(size, [](QPainter& p, const QRectF& rect) {
        p.setPen(QPen(QColor(0x8e, 0x8e, 0x93), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    });
}

QImage PlayViewImage::drawn(const QString& name)
{
    // The names beginning with "background" have to be caught here: drawGlyph() tests for the
    // beginning "back" and would paint them as the back arrow.
    if (name == QStringLiteral("backgroundImage.png")) {
        // The gradient covers every pixel and is opaque, so this image needs neither an alpha
        // channel nor clearing first.
        QImage image(256, 192, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient gradient(0, 0, 0, 192);
        gradient.setColorAt(0, QColor(0x1d, 0x2b, 0x3a));
        gradient.setColorAt(1, QColor(0x0b, 0x10, 0x18));
        p.fillRect(image.rect(), gradient);
        return image;
    }
    if (name == QStringLiteral("background.png")) {
        // The veil's tile: a dark weave, dense enough to keep white text readable over a picture.
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0, 0, 0, 150));
        // The four diagonal pixels are less opaque, 100 against 150 of 255, which shows as
        // slanting lines once the tile is repeated.
        for (int i = 0; i < 4; ++i)
            image.setPixelColor(i, i, QColor(0, 0, 0, 100));
        return image;
    }
    if (name == QStringLiteral("rightbg.png")) {
        // The right panel's ground: dark and see-through, its left corners rounded, the right edge
        // on the screen's edge.
        QImage image = canvas(87, 348);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        // The rectangle is 99 wide on a canvas of 87. Its right corners curve between x = 87 and
        // 99, outside the image, so the right edge comes out straight.
        p.drawRoundedRect(QRectF(0, 0, 87 + 12, 348), 12, 12);
        return image;
    }
    if (name == QStringLiteral("rightseparate.png")) {
        QImage image = canvas(87, 1);
        QPainter p(&image);
        // The line fades out at both ends: alpha rises from 0 to 70 at the middle and falls back
        // to 0, so a quarter of the way in it is about 35.
        QLinearGradient line(0, 0, 87, 0);
        line.setColorAt(0, QColor(255, 255, 255, 0));
        line.setColorAt(0.5, QColor(255, 255, 255, 70));
        line.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(image.rect(), line);
        return image;
    }
    if (name.startsWith(QStringLiteral("playbar_userhead"))) {
        QImage image = canvas(91, 91);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x2c, 0x3e, 0x50));
        p.setPen(QPen(QColor(0x0e, 0xa9, 0xe4), 3));
        // With a pen 3 wide the stroke reaches from 0.5 to 90.5, just inside the 91-pixel canvas.
        p.drawEllipse(QRectF(2, 2, 87, 87));
        p.setPen(QPen(Qt::white, 4));
        p.drawEllipse(QRectF(33, 22, 25, 25));
        // Only the upper half of the ellipse, from y = 50 to 70: shoulders under the head, which
        // ends at y = 47.
        p.drawArc(QRectF(24, 50, 43, 40), 0, 180 * 16);
        return image;
    }
    if (name == QStringLiteral("insertPlayIcon.png")) {
        // A play sign on a disc in the list's accent colour, readable on the light rows.
        QImage image = canvas(44, 44);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0e, 0xa9, 0xe4));
        p.drawEllipse(QRectF(1, 1, 42, 42));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{16, 11}, {33, 22}, {16, 33}}));
        // Set only after the painting, whose coordinates are therefore plain pixels. The 44-pixel
        // picture now measures 22 points.
        image.setDevicePixelRatio(2);
        return image;
    }
    if (name == QStringLiteral("playListCellBack.png")) {
        // The playing row's highlight, stretched over the row: a wash of the list's accent colour
        // that deepens towards the bottom, with a light line along its top edge.
        QImage image = canvas(8, 44);
        QPainter p(&image);
        QLinearGradient wash(0, 0, 0, 44);
        wash.setColorAt(0, QColor(0x0e, 0xa9, 0xe4, 22));
        wash.setColorAt(1, QColor(0x0e, 0xa9, 0xe4, 70));
        p.fillRect(image.rect(), wash);
        p.fillRect(QRect(0, 0, 8, 1), QColor(255, 255, 255, 160));
        return image;
    }
    if (name == QStringLiteral("play_bar_bg.png") || name == QStringLiteral("playbar_area_bg.png")) {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        // Two flat tints: the first nearly opaque, 235 of 255, the second a faint white of 18 that
        // lets the ground show.
        image.fill(name == QStringLiteral("play_bar_bg.png") ? QColor(0x16, 0x1c, 0x24, 235) : QColor(255, 255, 255, 18));
        return image;
    }
    QImage image = canvas(64, 64);
    QPainter p(&image);
    drawGlyph(p, name);
    return image;
}
