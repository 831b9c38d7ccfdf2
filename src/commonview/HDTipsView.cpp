/*
 * Draws a rounded tip box and fits it to a single line of text, with or without a spinner. A
 * change of type measures the stored text, places the label and spinner, and then resizes the box
 * from the label's new width. The text therefore has to be stored before the type is set, which is
 * the order the two-argument setTipContent keeps.
 */
#include "commonview/HDTipsView.h"

#include "commonview/ActivityIndicatorView.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kMargin = 10;
constexpr qreal kHeight = 50;
constexpr qreal kCornerRadius = 5;
} // namespace

HDTipsView::HDTipsView(const QRectF& frame)
    : ui::View(frame)
{
    m_contentLayer = new ui::Label(QRectF(10, 10, 10, 30));
    m_contentLayer->setTextColor(Qt::white);
    m_contentLayer->setFont(ui::Font::systemFont(20));
    addSubview(m_contentLayer);
    m_indicator = new ActivityIndicatorView(ActivityIndicatorView::Style::White);
    m_indicator->setFrame(10, 10, 30, 30);
    addSubview(m_indicator);
}

void HDTipsView::setTipContent(const QString& content, int type)
{
    setTipContent(content);
    setTipType(type);
}

void HDTipsView::setTipContent(const QString& content)
{
    m_tipContent = content;
    m_contentLayer->setText(content);
    adjustFrame();
}

void HDTipsView::setTipType(int type)
{
    m_tipType = type;
    if (type == Indicator)
        layoutIndicator();
    else if (type == Normal)
        layoutNormal();
    adjustFrame();
}

qreal HDTipsView::textWidth() const
{
    // Measured with the label's own font, so a change of that font takes effect at the next
    // setTipType.
    return m_tipContent.isEmpty() ? 0 : QFontMetricsF(m_contentLayer->font()).horizontalAdvance(m_tipContent);
}

void HDTipsView::layoutNormal()
{
    if (m_indicator->isAnimating())
        m_indicator->stopAnimating();
    m_contentLayer->setFrame(kMargin, 10, textWidth(), 30);
}

void HDTipsView::layoutIndicator()
{
    if (!m_indicator->isAnimating())
        m_indicator->startAnimating();
    const QSizeF spinner = m_indicator->size();
    // The text starts where the spinner ends: a 30 pt spinner covers 10 to 40 and the label begins
    // at 40.
    m_contentLayer->setFrame(spinner.width() + kMargin, 10, textWidth(), 30);
    m_indicator->setFrame(kMargin, 10, spinner.width(), spinner.height());
}

void HDTipsView::adjustFrame()
{
    // The centre has to be read before setFrame moves the box to the origin; setCenter then puts
    // it back, so the box grows evenly to both sides.
    const QPointF centre = center();
    // For a text 100 pt wide the normal box is 100 + 20 = 120 wide, and with a 30 pt spinner it is
    // 120 + 10 + 30 = 160.
    qreal w = m_contentLayer->width() + 2 * kMargin;
    if (m_tipType != Normal)
        w += kMargin + m_indicator->width();
    setFrame(0, 0, w, kHeight);
    setCenter(centre);
}

void HDTipsView::draw(QPainter* painter, const QRectF& rect)
{
    // Black at alpha 0.4 with rounded corners, as the layer of the box is drawn.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 102));
    painter->drawRoundedRect(rect, kCornerRadius, kCornerRadius);
    painter->restore();
}
