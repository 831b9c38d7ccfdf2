/*
 * Finds the image for a name used by the collection screens. A shipped image is tried first, then
 * the images drawn earlier, then the table of drawable artwork, and last WidgetArtwork. Drawn
 * images and WidgetArtwork's answers are kept in a static hash without a lock, which is why calls
 * must stay on one thread.
 */
#include "screens/collect/CollectArtwork.h"

#include "commonview/WidgetArtwork.h"
#include "ui/Image.h"

#include <QHash>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kScale = 2.0;
constexpr qreal kTextMargin = 8;

// Sizes are in points. The ink colours both the text and the 1-point outline, but the outline is
// drawn only when there is a fill.
struct Art {
    qreal width;
    qreal height;
    QRgb fill;  // 0: clear
    QRgb ink;
    const char* text;
    bool round; // a circle (marks) rather than a rounded rectangle
};

const QHash<QString, Art>& arts()
{
    // Keys carry no ".png"; CollectArtwork::named strips it before the lookup.
    static const QHash<QString, Art> table = {
        {QStringLiteral("hdAddToCelleciontAlert_headTagImage"), {90, 55, 0, 0xffffffff, "♥", false}},
        {QStringLiteral("hdAddAlert_rightEnterImage"), {19, 19, 0, 0xff8e8e8e, "›", false}},
        {QStringLiteral("hdAddAlert_rightSelectImage"), {19, 19, 0xff0ea9e4, 0xffffffff, "✓", true}},
        {QStringLiteral("hdAddAlert_rightNomalImage"), {19, 19, 0xffffffff, 0xffc9c4ba, "", true}},
        {QStringLiteral("HdAddCreatFieldTag_click"), {19, 19, 0xff0ea9e4, 0xffffffff, "+", true}},
        {QStringLiteral("HdAddCreatFieldTag_nomal"), {19, 19, 0xffffffff, 0xff8e8e8e, "+", true}},
        {QStringLiteral("hdAddAlertCreatBg_nomal"), {280, 35, 0xffffffff, 0xffc9c4ba, "", false}},
        {QStringLiteral("hdAddAlertCreatBg_click"), {280, 35, 0xffffffff, 0xff0ea9e4, "", false}},
        {QStringLiteral("HdAddCreatFieldCancel_nomal"), {50, 35, 0xffe6e2da, 0xff3c3c3c, "取消", false}},
        {QStringLiteral("HdAddCreatFieldCancel_click"), {50, 35, 0xffc9c4ba, 0xff3c3c3c, "取消", false}},
        {QStringLiteral("cutLine"), {380, 1, 0xffe2ddd5, 0xffe2ddd5, "", false}},
        {QStringLiteral("collectionDelect_nomal"), {26, 28, 0xffd9534f, 0xffffffff, "×", true}},
        {QStringLiteral("collectionDelect_Click"), {26, 28, 0xffa94442, 0xffffffff, "×", true}},
        {QStringLiteral("collectionLoadingscapeNomalImage"), {150, 150, 0xffd9d4cb, 0xffa8a296, "♪", false}},
        {QStringLiteral("collectionLoadingPonitClickImage"), {150, 150, 0xffc4beb3, 0xff8f897e, "♪", false}},
    };
    return table;
}

QImage drawArt(const Art& art)
{
    // Twice as many pixels as points each way: a 19 x 19 mark becomes a 38 x 38 image.
    QImage image(QSize(int(art.width * kScale), int(art.height * kScale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // From here the painter works in points, so the sizes in the table can be used as they are.
    image.setDevicePixelRatio(kScale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-point inset keeps the whole pen stroke inside the image: for a width of 19 the
    // outline runs from 0.5 to 18.5 and its stroke from 0 to 19.
    const QRectF box(0.5, 0.5, art.width - 1, art.height - 1);
    if (art.fill) {
        p.setBrush(QColor::fromRgba(art.fill));
        p.setPen(QPen(QColor::fromRgba(art.ink), 1));
        if (art.round)
            p.drawEllipse(box);
        else
            p.drawRoundedRect(box, 4, 4);
    }
    if (*art.text) {
        // A word (the name field's 取消) keeps a margin inside its box; a single mark fills it.
        const QString text = QString::fromUtf8(art.text);
        QFont font = p.font();
        // 70% of the height, at most 40: a height of 28 gives 19 pixels, and 150 would give 105
        // but is held at 40.
        int pixels = int(qMin(art.height * 0.7, 40.0));
        font.setPixelSize(pixels);
        const qreal room = art.width - 2 * kTextMargin;
        const qreal wide = QFontMetricsF(font).horizontalAdvance(text);
        // Shrinks in proportion to the room. In a 50-point box 34 points are left for the word; if
        // it measured 48 at 24 pixels, the size would become 24 * 34 / 48 = 17.
        if (text.size() > 1 && wide > room) {
            pixels = qMax(1, int(pixels * room / wide));
            font.setPixelSize(pixels);
        }
        p.setFont(font);
        p.setPen(QColor::fromRgba(art.ink));
        p.drawText(QRectF(0, 0, art.width, art.height), Qt::AlignCenter, text);
    }
    return image;
}

} // namespace

QImage CollectArtwork::named(const QString& name)
{
    // Names come with or without the extension; stripping it lets both forms share one entry.
    QString key = name;
    if (key.endsWith(QLatin1String(".png")))
        key.chop(4);
    const QImage shipped = ui::Image::named(key + QStringLiteral(".png"));
    if (!shipped.isNull())
        return shipped;
    static QHash<QString, QImage> drawn;
    const auto it = drawn.constFind(key);
    if (it != drawn.constEnd())
        return *it;
    const auto art = arts().constFind(key);
    // A name missing from the table goes to WidgetArtwork, and whatever comes back is kept too, so
    // it is asked once for each key.
    const QImage image = art == arts().constEnd() ? WidgetArtwork::named(name) : drawArt(*art);
    drawn.insert(key, image);
    return image;
}
