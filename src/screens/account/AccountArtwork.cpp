/*
 * Hands out pictures by name, asking ui::Image first and painting a substitute with QPainter only
 * when that yields a null image. Each drawing helper begins with the same transparent canvas,
 * whose device pixel ratio lets it work in points, and returns the finished picture by value.
 * Nothing is kept between calls, so a caller that needs a drawn picture repeatedly should hold on
 * to it.
 */
#include "screens/account/AccountArtwork.h"

#include "foundation/UIFontMXFont.h"
#include "ui/Image.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kScale = 2;
const QColor kBlue(0x0e, 0xa9, 0xe4);
const QColor kGrey(0x99, 0x99, 0x99);

// Sizes are given in points and multiplied by kScale for the pixel buffer: 330 by 50 becomes 660
// by 100 pixels. The device pixel ratio then makes a painter on the image use point coordinates
// again.
QImage canvas(qreal w, qreal h)
{
    QImage image(int(w * kScale), int(h * kScale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    // A QImage created by size holds uninitialised pixels, so areas that a helper leaves unpainted
    // depend on this fill.
    image.fill(Qt::transparent);
    return image;
}

QImage rowFrame(bool editing)
{
    QImage image = canvas(330, 50);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(editing ? kBlue : QColor(0xd8, 0xd2, 0xca), 1.5));
    p.setBrush(Qt::white);
    // The 1.5 point pen is centred on the outline and reaches 0.75 outside it; the inset of 1
    // keeps the whole border inside the canvas.
    p.drawRoundedRect(QRectF(1, 1, 328, 48), 6, 6);
    return image;
}

QImage button(const QString& title, const QColor& fill, qreal w, qreal h)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, w, h), 6, 6);
    // The pen was off so that the plate got no outline, but drawText needs one.
    p.setPen(Qt::white);
    p.setFont(UIFontMXFont::MXFontWithSize(20));
    p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, title);
    return image;
}

QImage glyph(const QString& kind)
{
    QImage image = canvas(30, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGrey, 2));
    p.setBrush(Qt::NoBrush);
    if (kind == QLatin1String("user")) {
        p.drawEllipse(QRectF(10, 4, 10, 10));
        // Arc angles count in sixteenths of a degree, so 180 * 16 from 0 is the upper half of the
        // ellipse; it ends at y = 25, the middle of the rectangle.
        p.drawArc(QRectF(5, 16, 20, 18), 0, 180 * 16);
    } else if (kind == QLatin1String("lock")) {
        p.drawRoundedRect(QRectF(7, 13, 16, 13), 2, 2);
        p.drawArc(QRectF(10, 5, 10, 14), 0, 180 * 16);
    } else {
        // Every kind other than "user" and "lock" ends up here and gets the envelope.
        p.drawRect(QRectF(5, 8, 20, 14));
        p.drawPolyline(QPolygonF({QPointF(5, 8), QPointF(15, 16), QPointF(25, 8)}));
    }
    return image;
}

QImage backButton(bool pressed)
{
    QImage image = canvas(40, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? kBlue.darker(120) : kBlue);
    p.drawEllipse(QRectF(2, 2, 36, 36));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(23, 11), QPointF(14, 20), QPointF(23, 29)}));
    return image;
}

QImage backTab()
{
    QImage image = canvas(50, 80);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf8, 0xf4, 0xef));
    // The rectangle is 10 points wider than the canvas, so its right corners are cut off: only the
    // left ones look rounded and the right edge is straight.
    p.drawRoundedRect(QRectF(0, 0, 60, 80), 10, 10);
    return image;
}

QImage card()
{
    QImage image = canvas(294, 169);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xd8, 0xd2, 0xca), 1));
    p.setBrush(QColor(0xf8, 0xf4, 0xef));
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 12, 292, 156), 10, 10);
    path.addPolygon(QPolygonF({QPointF(30, 13), QPointF(40, 1), QPointF(50, 13)}));
    // The pointer's base at y = 13 lies 1 point inside the card, whose top is at 12. Merging the
    // overlapping shapes gives one outline, with no border line between pointer and card.
    p.drawPath(path.simplified());
    return image;
}

QImage line(qreal w, qreal h)
{
    QImage image = canvas(w, h);
    image.fill(QColor(0xd8, 0xd2, 0xca));
    return image;
}

} // namespace

QImage AccountArtwork::image(const QString& name)
{
    const QImage shipped = ui::Image::named(name);
    if (!shipped.isNull())
        return shipped;
    // The lookup above used the name as given; the comparisons below work without the suffix, so
    // callers may pass a name with or without ".png".
    const QString n = QString(name).remove(QLatin1String(".png"));
    if (n == QLatin1String("hd_loginAndRegist_textFieldBg_Nomal"))
        return rowFrame(false);
    if (n == QLatin1String("hd_loginAndRegist_textFieldBg_click"))
        return rowFrame(true);
    if (n == QLatin1String("hd_loginAndRegist_textFieldBg_cellLine"))
        return line(1, 40);
    if (n == QLatin1String("hd_userName_tagImage"))
        return glyph(QStringLiteral("user"));
    if (n == QLatin1String("hd_password_tagImage"))
        return glyph(QStringLiteral("lock"));
    if (n == QLatin1String("hd_email_tagImage"))
        return glyph(QStringLiteral("mail"));
    // Both states share a branch, and the ending "click" selects the darker fill for the pressed
    // one.
    if (n == QLatin1String("hd_loginBtn_nomal") || n == QLatin1String("hd_loginBtn_click"))
        return button(QStringLiteral("登录"), n.endsWith(QLatin1String("click")) ? kBlue.darker(120) : kBlue, 124, 49);
    if (n == QLatin1String("hd_registe_nomal") || n == QLatin1String("hd_registe_click"))
        return button(QStringLiteral("注册"), n.endsWith(QLatin1String("click")) ? kBlue.darker(120) : kBlue, 124, 49);
    if (n == QLatin1String("hd_cancelLoginBtn_Nomal") || n == QLatin1String("hd_cancelLoginBtn_click"))
        return button(QStringLiteral("注销"), n.endsWith(QLatin1String("click")) ? QColor(0xc0, 0x39, 0x2b)
                                                                                : QColor(0xe7, 0x4c, 0x3c),
                      72, 40);
    if (n == QLatin1String("hd_loginviewController_backNomal"))
        return backButton(false);
    if (n == QLatin1String("hd_loginviewController_backClick"))
        return backButton(true);
    if (n == QLatin1String("hd_loginAndRegist_back_BgImage"))
        return backTab();
    if (n == QLatin1String("hd_userImageBg"))
        return card();
    // An unknown name gives a null image, which callers can test with isNull().
    return {};
}
