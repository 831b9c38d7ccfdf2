/*
 * Paints and edits wrapped text on top of the single-line field: Return and Enter insert a line
 * feed, and other keys go to the base class. Painting builds a new layout on each call, and takes
 * the selection highlight and the caret position from that same layout.
 */
#include "ui/TextView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

namespace ui {

TextView::TextView(const QRectF& frame)
    : TextField(frame)
{
}

void TextView::keyPressed(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        insertText(QStringLiteral("\n"));
        return;
    }
    TextField::keyPressed(event);
}

void TextView::drawText(QPainter* painter, const QRectF& area)
{
    // Composed text counts as shown text, so the placeholder goes as soon as an input method
    // starts composing.
    const QString shown = displayText() + preeditText();
    painter->save();
    // Lines below the area are cut off, not scrolled; intersecting keeps a clip the painter
    // already had.
    painter->setClipRect(area, Qt::IntersectClip);
    painter->setFont(font());
    painter->setPen(shown.isEmpty() ? QColor(0xB3, 0xB3, 0xB3) : textColor());
    // A line feed ends a line in the layout only as a line separator; the length stays the same.
    QString laidOut = shown.isEmpty() ? placeholder() : shown;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font());
    QTextOption option(textAlignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    QList<QTextLayout::FormatRange> selection;
    if (isAllSelected() && !shown.isEmpty()) {
        QTextLayout::FormatRange all;
        all.start = 0;
        all.length = int(shown.size());
        all.format.setBackground(selectionColor());
        selection.append(all);
    }
    layout.draw(painter, area.topLeft(), selection);
    if (isFirstResponder()) {
        // The caret sits after the last character typed.
        const int end = shown.isEmpty() ? 0 : int(shown.size());
        const QTextLine last = layout.lineForTextPosition(end);
        const QFontMetricsF metrics(font());
        // While the placeholder shows, the caret stays at the left edge instead of following the
        // placeholder's letters.
        const qreal x = last.isValid() && !shown.isEmpty() ? last.cursorToX(end) : 0;
        const qreal top = last.isValid() ? last.y() : 0;
        painter->fillRect(QRectF(area.left() + x, area.top() + top, 2, metrics.height()), QColor(0x42, 0x6B, 0xF2));
    }
    painter->restore();
}

} // namespace ui
