/*
 * Paints a dark rounded box in the middle of the view and sets a two-line text in it, with or
 * without a ring of spokes above. showWaiting and showText choose the mode and place the label,
 * and draw reads the mode back. All three take the box from boxRect, which centres it in the
 * view's current size.
 */
#include "screens/account/AccountTipView.h"

#include "foundation/UIFontMXFont.h"
#include "ui/Label.h"

#include <QPainter>

namespace {

constexpr qreal kBoxWidth = 240;
constexpr qreal kBoxHeight = 110;

} // namespace

AccountTipView::AccountTipView(const QRectF& frame)
    : ui::View(frame)
{
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_label = new ui::Label;
    m_label->setFont(UIFontMXFont::MXFontWithSize(17));
    m_label->setTextColor(Qt::white);
    m_label->setTextAlignment(Qt::AlignCenter);
    m_label->setNumberOfLines(2);
    addSubview(m_label);
}

QString AccountTipView::text() const { return m_label->text(); }

QRectF AccountTipView::boxRect() const
{
    return QRectF((width() - kBoxWidth) / 2, (height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
}

void AccountTipView::showWaiting(const QString& text)
{
    m_spinner = true;
    m_label->setText(text);
    const QRectF box = boxRect();
    // The text starts 62 below the box top, clear of the spokes, which end at 36 + 18 = 54. Its
    // lower edge at 62 + 36 = 98 stays inside the 110 high box.
    m_label->setFrame(box.x() + 10, box.y() + 62, box.width() - 20, 36);
    update();
}

void AccountTipView::showText(const QString& text)
{
    m_spinner = false;
    m_label->setText(text);
    const QRectF box = boxRect();
    m_label->setFrame(box.x() + 10, box.y() + 10, box.width() - 20, box.height() - 20);
    update();
}

void AccountTipView::draw(QPainter* painter, const QRectF&)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 180));
    const QRectF box = boxRect();
    painter->drawRoundedRect(box, 10, 10);
    if (!m_spinner)
        return;
    // Twelve spokes fading round the circle.
    const QPointF centre(box.center().x(), box.y() + 36);
    // Each spoke spans radius 9 to 18 and sits 30 degrees further round than the last. Opacity
    // climbs from 60 to 60 + 11 * 16 = 236, within the limit of 255.
    for (int i = 0; i < 12; ++i) {
        painter->save();
        painter->translate(centre);
        painter->rotate(i * 30);
        painter->setBrush(QColor(255, 255, 255, 60 + i * 16));
        painter->drawRoundedRect(QRectF(-2, -18, 4, 9), 2, 2);
        painter->restore();
    }
}
