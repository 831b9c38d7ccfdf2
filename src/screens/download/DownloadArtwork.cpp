/*
 * Supplies the download images by name: named() hands the name and a table of drawings to
 * ArtworkCanvas::shippedOr. Each table entry pairs a size with a paint function. The helpers disc,
 * rounded and radio build such functions, and two entries wrap a helper in a lambda of their own.
 * Building the table paints nothing; a drawing runs when its function is called with a painter and
 * a rectangle.
 */
#include "screens/download/DownloadArtwork.h"

#include "commonview/ArtworkCanvas.h"
#include "foundation/UIFontMXFont.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using Paint = ArtworkCanvas::Paint;

Paint disc(QRgb fill, const QString& glyph)
{
    // The captures are copies because the closure stays in the static table long after disc has
    // returned.
    return [fill, glyph](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(fill));
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(Qt::white);
        p.setFont(UIFontMXFont::MXFontWithSize(11));
        p.drawText(r, Qt::AlignCenter, glyph);
    };
}

// A border of 0 means no outline, and an empty label leaves the plain shape. Fill, border and ink
// are read with their alpha, so an opaque colour needs its leading ff; disc ignores alpha.
Paint rounded(QRgb fill, QRgb border, qreal radius, const QString& label = QString(), QRgb ink = 0xffffffff)
{
    return [=](QPainter& p, const QRectF& r) {
        p.setPen(border ? QPen(QColor::fromRgba(border), 1) : QPen(Qt::NoPen));
        p.setBrush(QColor::fromRgba(fill));
        // A pen straddles the outline, so the half-unit inset keeps a border of width 1 wholly
        // inside r.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        if (!label.isEmpty()) {
            // Text is drawn with the pen, which at this point is the border's or NoPen; without a
            // new one the label would take the border's colour or not show.
            p.setPen(QColor::fromRgba(ink));
            p.setFont(UIFontMXFont::MXFontWithSize(17));
            p.drawText(r, Qt::AlignCenter, label);
        }
    };
}

Paint radio(bool selected)
{
    return [selected](QPainter& p, const QRectF& r) {
        p.setPen(QPen(QColor(0x0e, 0xa9, 0xe4), 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
        if (selected) {
            QPainterPath tick;
            // In a 20 x 20 mark the tick runs from (4, 10) through (8.4, 15) to (16, 5).
            tick.moveTo(r.left() + 4, r.center().y());
            tick.lineTo(r.left() + r.width() * 0.42, r.bottom() - 5);
            tick.lineTo(r.right() - 4, r.top() + 5);
            p.setPen(QPen(QColor(0x0e, 0xa9, 0xe4), 2.5));
            // drawPath also fills an open path, so the white brush left from the box would paint a
            // triangle inside the tick.
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    };
}

const ArtworkCanvas::Drawings& arts()
{
    // Built on the first call and then kept. The keys are the full file names, extension included,
    // as callers pass them.
    static const ArtworkCanvas::Drawings table{
        {QStringLiteral("waitingfordownload.png"), {{19, 19}, disc(0xff999999, QStringLiteral("…"))}},
        {QStringLiteral("stopdownload.png"), {{19, 19}, disc(0xffe0a030, QStringLiteral("II"))}},
        {QStringLiteral("failedfordownload.png"), {{19, 19}, disc(0xffdf3d49, QStringLiteral("!"))}},
        {QStringLiteral("downloading.png"), {{19, 19}, disc(0xff0ea9e4, QStringLiteral("↓"))}},
        {QStringLiteral("download_progress_bg.png"), {{40, 8}, rounded(0xffd8d3ce, 0, 4)}},
        {QStringLiteral("download_progress_bar.png"), {{40, 8}, rounded(0xff0ea9e4, 0, 4)}},
        {QStringLiteral("canceldownload_click.png"), {{19, 19}, disc(0xffb0aaa4, QStringLiteral("×"))}},
        {QStringLiteral("alertForCreaterBgImage.png"), {{387, 133}, rounded(0xfff8f6ef, 0xffb8b2aa, 6)}},
        {QStringLiteral("alertForCreaterHeadImage.png"), {{387, 55}, rounded(0xff2b2b2b, 0, 6)}},
        {QStringLiteral("alertHeadAddTagImageForDownLoadAlert.png"),
         {{24, 55}, [](QPainter& p, const QRectF& r) { disc(0xff0ea9e4, QStringLiteral("↓"))(p, QRectF(0, (r.height() - 24) / 2, 24, 24)); }}},
        {QStringLiteral("alertForCreateOkNomal.png"), {{102, 40}, rounded(0xff0ea9e4, 0, 5, QStringLiteral("确定"))}},
        {QStringLiteral("alertForCreateOkClick.png"), {{102, 40}, rounded(0xff0b87b6, 0, 5, QStringLiteral("确定"))}},
        {QStringLiteral("alertForCreateCancelNomal.png"),
         {{102, 40}, rounded(0xffe8e4de, 0xffb8b2aa, 5, QStringLiteral("取消"), 0xff333333)}},
        {QStringLiteral("alertForCreateCancelClick.png"),
         {{102, 40}, rounded(0xffd0cbc4, 0xffb8b2aa, 5, QStringLiteral("取消"), 0xff333333)}},
        {QStringLiteral("hdAddAlert_rightNomalImage.png"), {{20, 20}, radio(false)}},
        {QStringLiteral("hdAddAlert_rightSelectImage.png"), {{20, 20}, radio(true)}},
        {QStringLiteral("alertForDownloadSeparator.png"), {{384, 1}, rounded(0xffd8d3ce, 0, 0)}},
        {QStringLiteral("HQMark.png"),
         {{24, 12}, [](QPainter& p, const QRectF& r) {
              // The helper's result is called at once on the same painter; with border 0 it leaves
              // NoPen set, hence the white pen before the text.
              rounded(0xffe0a030, 0, 2)(p, r);
              p.setPen(Qt::white);
              p.setFont(UIFontMXFont::MXFontWithSize(9));
              p.drawText(r, Qt::AlignCenter, QStringLiteral("HQ"));
          }}},
    };
    return table;
}

} // namespace

QImage DownloadArtwork::named(const QString& name)
{
    return ArtworkCanvas::shippedOr(name, arts());
}
