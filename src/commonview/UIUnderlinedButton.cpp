/*
 * Strokes a line under the button's title each time the button is drawn; underline() derives it
 * from the label's frame, font and shadow, and draw() only paints it.
 */
#include "commonview/UIUnderlinedButton.h"

#include "ui/Label.h"

#include <QFontMetricsF>
#include <QPainter>

UIUnderlinedButton* UIUnderlinedButton::underlinedButton() { return new UIUnderlinedButton(QRectF()); }

QLineF UIUnderlinedButton::underline() const
{
    const ui::Label* title = titleLabel();
    const QRectF r = title->frame();
    // The font's descender is negative: the line sits on the baseline of a fitted label.
    const qreal d = -QFontMetricsF(title->font()).descent() + title->shadowOffset().y();
    // A label bottom of 30, a descent of 4 and no shadow put the line at y 26.
    return QLineF(r.x(), r.bottom() + d, r.right(), r.bottom() + d);
}

void UIUnderlinedButton::draw(QPainter* painter, const QRectF&)
{
    // A title frame without width gives no line.
    const QLineF line = underline();
    if (line.length() <= 0)
        return;
    painter->save();
    painter->setPen(QPen(titleLabel()->textColor(), 1));
    painter->drawLine(line);
    painter->restore();
}
