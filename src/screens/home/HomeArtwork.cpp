/*
 * Finds a picture by name, trying the bundle first, then the pictures already drawn, then the
 * table of StandIn entries. An entry is drawn as a filled rectangle, with centred text where it
 * has some, and the result is kept under its base name. A name found nowhere gives a null image
 * and a warning on each request.
 */
#include "screens/home/HomeArtwork.h"

#include "foundation/UIFontMXFont.h"
#include "screens/home/HomeLog.h"
#include "ui/Image.h"

#include <QHash>
#include <QPainter>

namespace {

// Width and height are in points; the colours are 0xAARRGGBB, so a fill of 0 is fully transparent.
// The ink matters only where the text is not empty.
struct StandIn {
    int w;
    int h;
    QRgb fill;
    QRgb ink;
    const char* text; // UTF-8; a glyph or a word drawn in the middle
};

const QHash<QString, StandIn>& standIns()
{
    static const QHash<QString, StandIn> table = {
        {QStringLiteral("normal_normal"), {150, 150, 0xffd9d4cc, 0xffa9a39a, "♪"}},
        {QStringLiteral("normal_small_normal"), {120, 120, 0xffd9d4cc, 0xffa9a39a, "♪"}},
        {QStringLiteral("singer_big_normal"), {150, 150, 0xffd9d4cc, 0xffa9a39a, "☺"}},
        {QStringLiteral("singer_small_normal"), {100, 100, 0xffd9d4cc, 0xffa9a39a, "☺"}},
        {QStringLiteral("simpleTableViewSeparator"), {20, 2, 0xffd6d2cb, 0, ""}},
        {QStringLiteral("banner_bg_port"), {693, 244, 0xffe2ddd5, 0, ""}},
        {QStringLiteral("banner_bg_lanc"), {949, 244, 0xffe2ddd5, 0, ""}},
        {QStringLiteral("banner_shadow"), {510, 229, 0x30000000, 0, ""}},
        {QStringLiteral("addCollection_normal"), {120, 40, 0xff0ea9e4, 0xffffffff, "收藏歌单"}},
        {QStringLiteral("addCollection_press"), {120, 40, 0xff0b86b5, 0xffffffff, "收藏歌单"}},
        {QStringLiteral("hd_songBtn_press"), {150, 49, 0xff27bad0, 0, ""}},
        {QStringLiteral("hd_songBtn_normal"), {150, 49, 0xffa9a39a, 0, ""}},
        {QStringLiteral("hd_albumBtn_press"), {150, 49, 0xff27bad0, 0, ""}},
        {QStringLiteral("hd_albumBtn_normal"), {150, 49, 0xffa9a39a, 0, ""}},
        {QStringLiteral("search_hot_click"), {155, 45, 0xffe2ddd5, 0, ""}},
        {QStringLiteral("radiostationrecommendbg"), {150, 170, 0xffe2ddd5, 0, ""}},
        {QStringLiteral("radiostationrecommendicon"), {150, 150, 0xffd9d4cc, 0xffa9a39a, "♫"}},
        {QStringLiteral("options_normal"), {60, 44, 0, 0xff555555, "编辑"}},
        {QStringLiteral("options_press"), {60, 44, 0, 0xff0ea9e4, "编辑"}},
    };
    return table;
}

QString baseName(const QString& name)
{
    QString base = name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name;
    return base.endsWith(QLatin1String("@2x")) ? base.chopped(3) : base;
}

QImage draw(const StandIn& s)
{
    const QString text = QString::fromUtf8(s.text);
    // A flat fill looks the same at any scale: at its point size it takes a quarter of the
    // memory, and a view that shows it one to one keeps no scaled copy of it.
    const qreal scale = text.isEmpty() ? 1 : ui::Image::drawScale();
    // At a scale of 2, a 150 x 150 entry with text becomes 300 x 300 pixels.
    QImage image(qRound(s.w * scale), qRound(s.h * scale), QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so that the text is laid out in points whatever the scale.
    image.setDevicePixelRatio(scale);
    // fromRgba keeps the alpha, which QColor's plain QRgb constructor would drop; banner_shadow
    // needs it for its 0x30.
    image.fill(QColor::fromRgba(s.fill));
    if (!text.isEmpty()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(QColor::fromRgba(s.ink));
        // A single glyph is drawn larger than a word: ♪ in a height of 150 gets size 60, while a
        // four-character word in a height of 40 gets 14.
        p.setFont(UIFontMXFont::boldMXFontWithSize(text.size() == 1 ? s.h * 0.4 : s.h * 0.35));
        p.drawText(QRectF(0, 0, s.w, s.h), Qt::AlignCenter, text);
    }
    return image;
}

} // namespace

QImage HomeArtwork::image(const QString& name)
{
    const QImage shipped = ui::Image::named(name);
    if (!shipped.isNull())
        return shipped;
    static QHash<QString, QImage> drawn;
    const QString key = baseName(name);
    auto it = drawn.find(key);
    if (it != drawn.end())
        return *it;
    const auto s = standIns().find(key);
    if (s == standIns().end()) {
        qCWarning(lcHome) << "no image and no stand-in for" << name;
        return QImage();
    }
    return *drawn.insert(key, draw(*s));
}
