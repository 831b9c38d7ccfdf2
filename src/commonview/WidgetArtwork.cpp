/*
 * Supplies images for bars, buttons, panels and empty states, drawing a simple substitute when no
 * shipped image is found. named() and skinned() differ only in where they look first; both fall
 * back to draw(). That looks the name up in a table of sizes, colours and labels, lets paint()
 * render the entry by its kind, and keeps the result for later calls. The kept images sit in a
 * hash without a lock, so the calls must stay on one thread.
 */
#include "commonview/WidgetArtwork.h"

#include "commonview/CommonViewLog.h"
#include "commonview/UIImageSkinManager.h"
#include "foundation/UIFontMXFont.h"
#include "ui/Image.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {


// The kind decides how paint() uses an entry's two colours and its text. The switch there has no
// default, so a new kind needs its own case or its image stays clear.
enum class Kind {
    Bar,     // a light bar with a line along its bottom
    Panel,   // a rounded, framed panel
    Button,  // a rounded button face with an optional label
    Glyph,   // a label on a clear ground (icons of the bars)
    Picture, // an empty-state picture: a framed glyph and a caption
    Fill,    // a plain area, with an optional centred label
    Strip,   // the tab strip's ground: a plain area with a darker right column of 4 pt
    Shade,   // a shadow fading to the right
    Line,    // a two-tone separator
    Knob,    // a round switch knob
    Rim,     // a pill-shaped rim over a clear middle
};

// One table entry: the size in points, two colours as 0xAARRGGBB and a UTF-8 label. In a Picture a
// "|" parts the glyph from the caption; other kinds draw the text as it stands.
struct Art {
    qreal width;
    qreal height;
    Kind kind;
    QRgb fill;
    QRgb ink;
    const char* text;
};

const QHash<QString, Art>& arts()
{
    // Built on the first call and never changed, so references to its entries stay valid. The keys
    // carry no ".png", because draw() strips it before the lookup.
    static const QHash<QString, Art> table = {
        {QStringLiteral("mx_nav_bar"), {320, 44, Kind::Bar, 0xfff4f2ee, 0xffc8c3ba, ""}},
        {QStringLiteral("toolbar_bg_icon"), {20, 44, Kind::Bar, 0xffe9e6e0, 0xffbdb8ae, ""}},
        {QStringLiteral("collectionHeadBgImage"), {20, 62, Kind::Bar, 0xfff6f3ee, 0xffd8d3ca, ""}},
        {QStringLiteral("secondary"), {20, 60, Kind::Strip, 0xffebe8e2, 0xffd5d1ca, ""}},
        {QStringLiteral("secondaryRight"), {6, 60, Kind::Shade, 0x00000000, 0x40000000, ""}},
        {QStringLiteral("secondarySelectedbg"), {180, 60, Kind::Fill, 0xfffbfaf7, 0, ""}},
        {QStringLiteral("secondarySeparate"), {180, 2, Kind::Line, 0xffd6d2cb, 0xfffbfaf8, ""}},
        {QStringLiteral("alertForCreaterBgImage"), {382, 212, Kind::Panel, 0xfff8f6ef, 0xffc9c4ba, ""}},
        {QStringLiteral("alertForCreaterHeadImage"), {382, 55, Kind::Panel, 0xff2a9fd6, 0xff2a9fd6, ""}},
        {QStringLiteral("alertHeadAddTagImageForAlert"), {90, 55, Kind::Glyph, 0, 0xffffffff, "!"}},
        {QStringLiteral("Popupbox_bgImage"), {269, 166, Kind::Panel, 0xfff8f6ef, 0xffbdb8ae, ""}},
        {QStringLiteral("alert_bg_qubel"), {256, 150, Kind::Panel, 0xfff8f6ef, 0xffbdb8ae, ""}},
        {QStringLiteral("alert_bg_vipRegister"), {286, 190, Kind::Panel, 0xfff8f6ef, 0xffbdb8ae, ""}},
        {QStringLiteral("alertForCreateOkNomal"), {102, 40, Kind::Button, 0xff0ea9e4, 0xffffffff, "确定"}},
        {QStringLiteral("alertForCreateOkClick"), {102, 40, Kind::Button, 0xff0b86b5, 0xffffffff, "确定"}},
        {QStringLiteral("alertForCreateCancelNomal"), {102, 40, Kind::Button, 0xffe6e2da, 0xff3c3c3c, "取消"}},
        {QStringLiteral("alertForCreateCancelClick"), {102, 40, Kind::Button, 0xffc9c4ba, 0xff3c3c3c, "取消"}},
        {QStringLiteral("Popupbox_btn_nomal"), {113, 36, Kind::Button, 0xffeeebe5, 0xff414141, ""}},
        {QStringLiteral("Popupbox_btn_press"), {113, 36, Kind::Button, 0xffd2cec6, 0xff414141, ""}},
        {QStringLiteral("alert_cancel_default"), {220, 38, Kind::Button, 0xffeeebe5, 0xff000000, ""}},
        {QStringLiteral("alert_cancel_pressed"), {220, 38, Kind::Button, 0xffd2cec6, 0xff000000, ""}},
        {QStringLiteral("s_naviationbar_button_nopicture_default"), {49, 30, Kind::Button, 0xfffdfcfa, 0, ""}},
        {QStringLiteral("s_naviationbar_button_nopicture_press"), {49, 30, Kind::Button, 0xffdedad3, 0, ""}},
        {QStringLiteral("s_naviationbar_button_default"), {50, 44, Kind::Button, 0xfffdfcfa, 0, ""}},
        {QStringLiteral("s_naviationbar_button_pressed"), {50, 44, Kind::Button, 0xffdedad3, 0, ""}},
        {QStringLiteral("hdListContent_NomusicAddMusic_nomal"),
         {150, 40, Kind::Button, 0xff0ea9e4, 0xffffffff, "添加歌曲"}},
        {QStringLiteral("hdListContent_NomusicAddMusic_Click"),
         {150, 40, Kind::Button, 0xff0b86b5, 0xffffffff, "添加歌曲"}},
        {QStringLiteral("nav-bar-back-button"), {50, 44, Kind::Glyph, 0, 0xff555555, "〈"}},
        {QStringLiteral("nav-bar-back-button-pressed"), {50, 44, Kind::Glyph, 0, 0xff0ea9e4, "〈"}},
        {QStringLiteral("mxmore_default"), {54, 44, Kind::Glyph, 0, 0xff555555, "…"}},
        {QStringLiteral("mxmore_pressed"), {54, 44, Kind::Glyph, 0, 0xff0ea9e4, "…"}},
        {QStringLiteral("nav-bar-mvcache-button"), {60, 44, Kind::Glyph, 0, 0xff555555, "缓存"}},
        {QStringLiteral("nav-bar-mvcache-button_press"), {60, 44, Kind::Glyph, 0, 0xff0ea9e4, "缓存"}},
        {QStringLiteral("net_list_refresh_normal"), {60, 44, Kind::Glyph, 0, 0xff555555, "刷新"}},
        {QStringLiteral("net_list_refresh_pressed"), {60, 44, Kind::Glyph, 0, 0xff0ea9e4, "刷新"}},
        {QStringLiteral("songs_share_icon_normal"), {60, 44, Kind::Glyph, 0, 0xff555555, "分享"}},
        {QStringLiteral("songs_share_icon_selected"), {60, 44, Kind::Glyph, 0, 0xff0ea9e4, "分享"}},
        {QStringLiteral("shareView_share_arrow_icon"), {9, 13, Kind::Glyph, 0, 0xff9a9a9a, "›"}},
        {QStringLiteral("hd_nonet"), {190, 170, Kind::Picture, 0xffe3ded5, 0xffa9a39a, "!"}},
        {QStringLiteral("hdList_noListImageView"), {400, 326, Kind::Picture, 0xffe3ded5, 0xffa9a39a, "♪|还没有列表"}},
        {QStringLiteral("hdlistContend_noMusicImage"),
         {400, 244, Kind::Picture, 0xffe3ded5, 0xffa9a39a, "♪|列表中还没有歌曲"}},
        {QStringLiteral("hdMyloveView_noMusicImage"),
         {400, 326, Kind::Picture, 0xffe3ded5, 0xffa9a39a, "♥|还没有喜欢的歌曲"}},
        {QStringLiteral("hdRecentlyView_noMusicImage"),
         {400, 326, Kind::Picture, 0xffe3ded5, 0xffa9a39a, "♪|还没有最近播放的歌曲"}},
        {QStringLiteral("offLineSwitchon"), {62, 22, Kind::Fill, 0xff0ea9e4, 0xffffffff, "开  "}},
        {QStringLiteral("offLineSwitchoff"), {62, 22, Kind::Fill, 0xffc9c5be, 0xffffffff, "  关"}},
        {QStringLiteral("offLineSwitchCenter"), {22, 22, Kind::Knob, 0xffffffff, 0xffa9a39a, ""}},
        {QStringLiteral("offLineSwitchMask"), {62, 22, Kind::Rim, 0, 0xff8f8a82, ""}},
    };
    return table;
}

// Makes "mx_nav_bar.png" and "mx_nav_bar" share one entry and one kept image. The test is
// case-sensitive, and other endings stay in the name.
QString baseName(const QString& name) { return name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name; }

// Sets the painter's pen and font and leaves them set, so a caller that draws a shape with its own
// pen does that first.
void drawText(QPainter& p, const QRectF& rect, const QString& text, QRgb ink, qreal size)
{
    p.setPen(QColor::fromRgba(ink));
    p.setFont(UIFontMXFont::MXFontWithSize(size));
    p.drawText(rect, Qt::AlignCenter, text);
}

void drawPicture(QPainter& p, const QRectF& rect, const Art& art)
{
    const QStringList parts = QString::fromUtf8(art.text).split(u'|');
    // For a picture of 400 x 326 the circle is 179.3 across and runs from y 32.6 to 211.9; the
    // caption gets the space from 221.9 down to 326.
    const qreal side = qMin(rect.width(), rect.height()) * 0.55;
    const QRectF circle(rect.center().x() - side / 2, rect.top() + rect.height() * 0.1, side, side);
    p.setPen(QPen(QColor::fromRgba(art.ink), 4));
    p.setBrush(QColor::fromRgba(art.fill));
    p.drawEllipse(circle);
    drawText(p, circle, parts.value(0), art.ink, side * 0.5);
    // A text without "|", such as that of hd_nonet, gives a glyph and no caption.
    if (parts.size() > 1) {
        const QRectF caption(rect.left(), circle.bottom() + 10, rect.width(), rect.bottom() - circle.bottom() - 10);
        drawText(p, caption, parts.value(1), art.ink, 22);
    }
}

// Works in points throughout; the image's pixel ratio does the scaling.
void paint(QPainter& p, const QRectF& rect, const Art& art)
{
    const QColor fill = QColor::fromRgba(art.fill);
    const QColor ink = QColor::fromRgba(art.ink);
    const QString text = QString::fromUtf8(art.text);
    switch (art.kind) {
    case Kind::Bar:
        p.fillRect(rect, fill);
        // The line lies over the lowest point of the fill: y 43 to 44 in a bar 44 high.
        p.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), ink);
        break;
    case Kind::Panel: {
        QPainterPath path;
        // The half-point inset keeps the 1-pt outline, which is centred on the path, wholly inside
        // the image; without it the outer half would be cut off. The button, knob and rim use the
        // same inset.
        path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(QPen(ink, 1));
        p.setBrush(fill);
        p.drawPath(path);
        break;
    }
    case Kind::Button: {
        QPainterPath path;
        path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        // The outline is derived from the face colour, because a button's ink is the colour of its
        // label.
        p.setPen(QPen(fill.darker(125), 1));
        p.setBrush(fill);
        p.drawPath(path);
        drawText(p, rect, text, art.ink, 16);
        break;
    }
    // The text grows with the height up to 20: a height of 44 gives 19.8, while 55 would give
    // 24.75 and is held at 20.
    case Kind::Glyph: drawText(p, rect, text, art.ink, qMin(rect.height() * 0.45, 20.0)); break;
    case Kind::Picture: drawPicture(p, rect, art); break;
    case Kind::Fill:
        p.fillRect(rect, fill);
        // A switch ground 22 high gets text of size 13.2; an entry with an empty text stays a
        // plain area.
        drawText(p, rect, text, art.ink, rect.height() * 0.6);
        break;
    case Kind::Strip:
        p.fillRect(rect, fill);
        p.fillRect(QRectF(rect.right() - 4, rect.top(), 4, rect.height()), ink);
        break;
    case Kind::Shade: {
        // The gradient runs between the two top corners, so each column has one colour from top to
        // bottom. secondaryRight goes from fully clear to a black with alpha 0x40.
        QLinearGradient shade(rect.topLeft(), rect.topRight());
        shade.setColorAt(0, fill);
        shade.setColorAt(1, ink);
        p.fillRect(rect, shade);
        break;
    }
    case Kind::Line:
        // Each tone takes half the height, which is 1 pt each for the 2-pt secondarySeparate.
        p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height() / 2), fill);
        p.fillRect(QRectF(rect.left(), rect.center().y(), rect.width(), rect.height() / 2), ink);
        break;
    case Kind::Knob:
        p.setPen(QPen(ink, 1));
        p.setBrush(fill);
        p.drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case Kind::Rim:
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        // A radius of half the height makes the ends round, and without a brush the middle stays
        // clear so that what lies beneath shows through.
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2, rect.height() / 2);
        break;
    }
}

} // namespace

// The shipped image is looked up on every call; only drawn ones are kept here.
QImage WidgetArtwork::named(const QString& name)
{
    const QImage shipped = ui::Image::named(name);
    return shipped.isNull() ? draw(name) : shipped;
}

QImage WidgetArtwork::skinned(const QString& name)
{
    // The type None rules out tinting, so a non-default skin gives its own variant or the plain
    // image.
    const QImage shipped = UIImageSkinManager::imageNamed(name, UIImageSkinManager::None);
    return shipped.isNull() ? draw(name) : shipped;
}

QImage WidgetArtwork::draw(const QString& name)
{
    static QHash<QString, QImage> drawn;
    const QString base = baseName(name);
    const auto done = drawn.constFind(base);
    // A kept image is returned with the density it was first drawn at, even if drawScale() has
    // changed since.
    if (done != drawn.constEnd())
        return *done;
    const auto it = arts().constFind(base);
    if (it == arts().constEnd()) {
        // A failed lookup is not remembered, so each further request for the name logs the warning
        // again.
        qCWarning(lcCommonView) << "no image and no stand-in for" << name;
        return {};
    }
    const Art& art = *it;
    const qreal scale = ui::Image::drawScale();
    // At a scale of 2 an entry of 320 x 44 becomes 640 x 88 pixels; with the ratio set, the
    // painter still counts 320 x 44.
    QImage image(QSize(qRound(art.width * scale), qRound(art.height * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, and several kinds leave part of the area unpainted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(0, 0, art.width, art.height), art);
    // The painter has to let go of the image before the hash and the caller share its data.
    p.end();
    drawn.insert(base, image);
    return image;
}
