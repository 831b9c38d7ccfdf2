#include "ui/Label.h"

#include "ui/Font.h"

#include <QFontMetricsF>
#include <QPainter>

namespace ui {

Label::Label(const QRectF& frame)
    : View(frame)
    , m_font(Font::systemFont(17))
{
    setUserInteractionEnabled(false);
}

void Label::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void Label::setFont(const QFont& font)
{
    m_font = font;
    update();
}

void Label::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

void Label::setHighlightedTextColor(const QColor& color)
{
    m_highlightedColor = color;
    update();
}

void Label::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void Label::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setNumberOfLines(int lines)
{
    m_lines = qMax(0, lines);
    update();
}

void Label::setShadowColor(const QColor& color)
{
    m_shadowColor = color;
    update();
}

void Label::setShadowOffset(const QPointF& offset)
{
    m_shadowOffset = offset;
    update();
}

int Label::textFlags() const
{
    int flags = int(m_alignment) | Qt::AlignVCenter;
    if (m_lines != 1)
        flags |= Qt::TextWordWrap;
    return flags;
}

QSizeF Label::sizeThatFits(const QSizeF& size) const
{
    const QFontMetricsF metrics(m_font);
    if (m_lines == 1)
        return QSizeF(metrics.horizontalAdvance(m_text), metrics.height());
    const qreal width = size.width() > 0 ? size.width() : 1e6;
    QSizeF fit = metrics.boundingRect(QRectF(0, 0, width, 1e6), textFlags(), m_text).size();
    if (m_lines > 1)
        fit.setHeight(qMin(fit.height(), metrics.lineSpacing() * m_lines));
    return fit;
}

void Label::draw(QPainter* painter, const QRectF& rect)
{
    if (m_text.isEmpty())
        return;
    painter->setFont(m_font);
    QString shown = m_text;
    if (m_lines == 1) {
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        shown = QFontMetricsF(m_font).elidedText(shown, Qt::ElideRight, rect.width());
    }
    const int flags = textFlags();
    if (m_shadowColor.isValid() && m_shadowColor.alpha() > 0) {
        painter->setPen(m_shadowColor);
        painter->drawText(rect.translated(m_shadowOffset), flags, shown);
    }
    const QColor color = m_highlighted && m_highlightedColor.isValid() ? m_highlightedColor : m_color;
    painter->setPen(color);
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->drawText(rect, flags, shown);
    painter->restore();
}

} // namespace ui
