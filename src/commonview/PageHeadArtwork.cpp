#include "commonview/PageHeadArtwork.h"

#include "foundation/UIFontMXFont.h"
#include "ui/Image.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kInk(108, 108, 108);
const QColor kFrame(138, 135, 130);

enum class Kind { Labelled, SelectAll, Radio, Shade, Separator };

struct Art {
    Kind kind;
    const char* label;
};

Art artFor(const QString& base)
{
    static const QHash<QString, Art> arts = {
        {QStringLiteral("radioSelectAll"), {Kind::SelectAll, "全选"}},
        {QStringLiteral("insertPlay"), {Kind::Labelled, "插播"}},
        {QStringLiteral("collect"), {Kind::Labelled, "收藏"}},
        {QStringLiteral("delete"), {Kind::Labelled, "删除"}},
        {QStringLiteral("cancel"), {Kind::Labelled, "取消"}},
        {QStringLiteral("edit"), {Kind::Labelled, "编辑"}},
        {QStringLiteral("synchronization"), {Kind::Labelled, "同步"}},
        {QStringLiteral("newPlayList"), {Kind::Labelled, "新建列表"}},
        {QStringLiteral("finish"), {Kind::Labelled, "完成"}},
        {QStringLiteral("playAll"), {Kind::Labelled, "全部播放"}},
        {QStringLiteral("download"), {Kind::Labelled, "下载"}},
        {QStringLiteral("allStart"), {Kind::Labelled, "全部开始"}},
        {QStringLiteral("allPause"), {Kind::Labelled, "全部暂停"}},
        {QStringLiteral("cleanList"), {Kind::Labelled, "清空列表"}},
        {QStringLiteral("radio"), {Kind::Radio, ""}},
        {QStringLiteral("removeOnList"), {Kind::Labelled, "移出列表"}},
        {QStringLiteral("synchronizationIPod"), {Kind::Labelled, "同步设备"}},
        {QStringLiteral("back"), {Kind::Shade, ""}},
        {QStringLiteral("back2"), {Kind::Shade, ""}},
        {QStringLiteral("separate1"), {Kind::Separator, ""}},
    };
    return arts.value(base, {Kind::Labelled, nullptr});
}

void drawLabel(QPainter& p, const QRectF& rect, const char* label, bool pressed)
{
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
    const QRectF box(rect.left() + 4, rect.center().y() - 8, 16, 16);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(checked ? QBrush(kInk) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(box, 3, 3);
    if (checked) {
        p.setPen(QPen(Qt::white, 2));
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
    p.drawEllipse(rect.adjusted(1, 1, -1, -1));
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(rect.adjusted(5, 5, -5, -5));
    }
}

void drawSeparator(QPainter& p, const QRectF& rect)
{
    p.fillRect(QRectF(rect.left(), rect.top(), rect.width() / 2, rect.height()), QColor(185, 182, 177));
    p.fillRect(QRectF(rect.center().x(), rect.top(), rect.width() / 2, rect.height()), QColor(240, 237, 232));
}

} // namespace

QImage PageHeadArtwork::draw(const QString& name, const QSizeF& size)
{
    if (size.isEmpty() || !name.endsWith(QLatin1String(".png")))
        return {};
    QString base = name.chopped(4);
    const bool pressed = base.endsWith(QLatin1String("-click"));
    if (pressed || base.endsWith(QLatin1String("-nomal")))
        base.chop(6);
    const Art art = artFor(base);
    if (art.kind == Kind::Labelled && !art.label)
        return {};

    const qreal scale = ui::Image::drawScale();
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(QPointF(0, 0), size);
    switch (art.kind) {
    case Kind::Labelled: drawLabel(p, rect, art.label, pressed); break;
    case Kind::SelectAll: drawSelectAll(p, rect, pressed); break;
    case Kind::Radio: drawRadio(p, rect, pressed); break;
    case Kind::Shade: p.fillRect(rect, QColor(0, 0, 0, 30)); break;
    case Kind::Separator: drawSeparator(p, rect); break;
    }
    return image;
}
