/*
 * Draws page-head button images in code, chosen by file name. PageHeadArtwork::draw strips the
 * extension and state suffix from the name, looks the rest up with artFor and passes the result to
 * the painter helper for its kind. The helpers work in points on a rectangle starting at the
 * origin, while the image itself is allocated in scaled pixels. A name it doesn't know gives a
 * null image.
 */
#include "commonview/PageHeadArtwork.h"

#include "foundation/UIFontMXFont.h"
#include "ui/Image.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kInk(108, 108, 108);
const QColor kFrame(138, 135, 130);

enum class HeadButtonKind { Labelled, SelectAll, Radio, Shade, Separator };

struct HeadButtonArt {
    HeadButtonKind kind;
    // Null marks an unknown name; an empty string belongs to a known kind that has no text.
    const char* label;
};

HeadButtonArt artFor(const QString& base)
{
    // Built once, on the first call. Keys carry neither the state suffix nor the extension.
    static const QHash<QString, HeadButtonArt> arts = {
        {QStringLiteral("radioSelectAll"), {HeadButtonKind::SelectAll, "全选"}},
        {QStringLiteral("insertPlay"), {HeadButtonKind::Labelled, "插播"}},
        {QStringLiteral("collect"), {HeadButtonKind::Labelled, "收藏"}},
        {QStringLiteral("delete"), {HeadButtonKind::Labelled, "删除"}},
        {QStringLiteral("cancel"), {HeadButtonKind::Labelled, "取消"}},
        {QStringLiteral("edit"), {HeadButtonKind::Labelled, "编辑"}},
        {QStringLiteral("synchronization"), {HeadButtonKind::Labelled, "同步"}},
        {QStringLiteral("newPlayList"), {HeadButtonKind::Labelled, "新建列表"}},
        {QStringLiteral("finish"), {HeadButtonKind::Labelled, "完成"}},
        {QStringLiteral("playAll"), {HeadButtonKind::Labelled, "全部播放"}},
        {QStringLiteral("download"), {HeadButtonKind::Labelled, "下载"}},
        {QStringLiteral("allStart"), {HeadButtonKind::Labelled, "全部开始"}},
        {QStringLiteral("allPause"), {HeadButtonKind::Labelled, "全部暂停"}},
        {QStringLiteral("cleanList"), {HeadButtonKind::Labelled, "清空列表"}},
        {QStringLiteral("radio"), {HeadButtonKind::Radio, ""}},
        {QStringLiteral("removeOnList"), {HeadButtonKind::Labelled, "移出列表"}},
        {QStringLiteral("synchronizationIPod"), {HeadButtonKind::Labelled, "同步设备"}},
        {QStringLiteral("back"), {HeadButtonKind::Shade, ""}},
        {QStringLiteral("back2"), {HeadButtonKind::Shade, ""}},
        {QStringLiteral("separate1"), {HeadButtonKind::Separator, ""}},
    };
    return arts.value(base, {HeadButtonKind::Labelled, nullptr});
}

void drawLabel(QPainter& p, const QRectF& rect, const char* label, bool pressed)
{
    // The inset leaves room for the outline and makes the button lower than its image: 60 x 32
    // gives a frame of 58 x 24.
    const QRectF frame = rect.adjusted(1, 4, -1, -4);
    QPainterPath path;
    path.addRoundedRect(frame, 6, 6);
    p.setPen(QPen(pressed ? kInk : kFrame, 1));
    p.setBrush(pressed ? QBrush(kInk) : QBrush(Qt::NoBrush));
    p.drawPath(path);
    p.setPen(pressed ? QColor(Qt::white) : kInk);
    p.setFont(UIFontMXFont::MXFontWithSize(15));
    p.drawText(frame, Qt::AlignCenter, QString::fromUtf8(label));
}

void drawSelectAll(QPainter& p, const QRectF& rect, bool checked)
{
    // Centred vertically by going up half its height. It ends 20 from the left, and the text
    // starts at 24, which leaves a gap of 4.
    const QRectF box(rect.left() + 4, rect.center().y() - 8, 16, 16);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(checked ? QBrush(kInk) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(box, 3, 3);
    if (checked) {
        p.setPen(QPen(Qt::white, 2));
        // The tick's points are offsets within the 16 x 16 box, so they must change along with its
        // size.
        p.drawPolyline(QPolygonF(
            {box.topLeft() + QPointF(3.5, 8), box.topLeft() + QPointF(7, 11.5), box.topLeft() + QPointF(12.5, 4.5)}));
    }
    p.setPen(kInk);
    p.setFont(UIFontMXFont::MXFontWithSize(15));
    p.drawText(rect.adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("全选"));
}

void drawRadio(QPainter& p, const QRectF& rect, bool checked)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::NoBrush);
    // Inset by 1 so that the 1.5-wide stroke, which reaches 0.75 outwards, isn't cut off at the
    // image's edge. In a 20 x 20 image the ring is 18 across and the dot inside it 10.
    p.drawEllipse(rect.adjusted(1, 1, -1, -1));
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(rect.adjusted(5, 5, -5, -5));
    }
}

void drawSeparator(QPainter& p, const QRectF& rect)
{
    // A dark left half and a light right half; at a width of 2 each line is 1 wide.
    p.fillRect(QRectF(rect.left(), rect.top(), rect.width() / 2, rect.height()), QColor(185, 182, 177));
    p.fillRect(QRectF(rect.center().x(), rect.top(), rect.width() / 2, rect.height()), QColor(240, 237, 232));
}

} // namespace

QImage PageHeadArtwork::draw(const QString& name, const QSizeF& size)
{
    // A zero or negative width or height counts as empty.
    if (size.isEmpty() || !name.endsWith(QLatin1String(".png")))
        return {};
    QString base = name.chopped(4);
    const bool pressed = base.endsWith(QLatin1String("-click"));
    // Both suffixes are six characters long, so one chop serves either. "collect-click.png"
    // becomes "collect" and pressed; "back.png" has no suffix, stays "back" and counts as not
    // pressed.
    if (pressed || base.endsWith(QLatin1String("-nomal")))
        base.chop(6);
    const HeadButtonArt art = artFor(base);
    if (art.kind == HeadButtonKind::Labelled && !art.label)
        return {};

    const qreal scale = ui::Image::drawScale();
    // At scale 2, a size of 60 x 32 makes 120 x 64 pixels. The device pixel ratio is set before
    // the painter opens, so the helpers can keep drawing in points.
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised pixels, and most kinds leave part of the image unpainted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(QPointF(0, 0), size);
    switch (art.kind) {
    case HeadButtonKind::Labelled: drawLabel(p, rect, art.label, pressed); break;
    // For the select-all and radio kinds the pressed name stands for the checked state.
    case HeadButtonKind::SelectAll: drawSelectAll(p, rect, pressed); break;
    case HeadButtonKind::Radio: drawRadio(p, rect, pressed); break;
    case HeadButtonKind::Shade: p.fillRect(rect, QColor(0, 0, 0, 30)); break;
    case HeadButtonKind::Separator: drawSeparator(p, rect); break;
    }
    return image;
}
