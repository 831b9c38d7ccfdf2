#include "ui/Label.h"

#include "ui/Font.h"
#include "ui/MainThreadCheck.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>
#include <QTextLayout>

namespace ui {

namespace {

// Letters that hang below the line (or a tall face's accents) may reach past a label as high as
// its font, as on the tablet: the text is clipped at the label's sides only, within a band of
// the font's height above and below.
qreal overhang(const QFont& font) { return QFontMetricsF(font).height(); }

} // namespace

Label::Label(const QRectF& frame)
    : View(frame)
    , m_font(Font::systemFont(17))
{
    setUserInteractionEnabled(false);
}

void Label::setText(const QString& text)
{
    checkMainThread(Q_FUNC_INFO);
    if (text == m_text)
        return;
    m_text = text;
    update();
    // The old text's tails outside the frame go too.
    if (QGraphicsScene* s = scene())
        s->update(mapRectToScene(boundingRect().adjusted(0, -overhang(m_font), 0, overhang(m_font))));
}

void Label::setFont(const QFont& font)
{
    checkMainThread(Q_FUNC_INFO);
    m_font = font;
    update();
}

void Label::setFontFittingWidth(const std::function<QFont(qreal)>& fontOfSize, int size, int minimum)
{
    QFont font = fontOfSize(size);
    while (size > minimum && QFontMetricsF(font).horizontalAdvance(m_text) > width())
        font = fontOfSize(--size);
    setFont(font);
}

void Label::setTextColor(const QColor& color)
{
    checkMainThread(Q_FUNC_INFO);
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

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    update();
}

int Label::textFlags() const
{
    int flags = int(m_alignment) | Qt::AlignVCenter;
    if (m_lines != 1)
        flags |= m_lineBreakMode == LineBreakMode::CharacterWrap ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
    return flags;
}

QString Label::displayText(qreal width) const
{
    if (m_lines == 1) {
        QString line = m_text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        switch (m_lineBreakMode) {
        case LineBreakMode::TruncateHead: return QFontMetricsF(m_font).elidedText(line, Qt::ElideLeft, width);
        case LineBreakMode::TruncateMiddle: return QFontMetricsF(m_font).elidedText(line, Qt::ElideMiddle, width);
        case LineBreakMode::TruncateTail: return QFontMetricsF(m_font).elidedText(line, Qt::ElideRight, width);
        default: return line;
        }
    }
    const bool truncates = m_lineBreakMode == LineBreakMode::TruncateHead
        || m_lineBreakMode == LineBreakMode::TruncateTail || m_lineBreakMode == LineBreakMode::TruncateMiddle;
    return m_lines > 1 && truncates ? truncatedLines(width) : m_text;
}

// The lines that fit, the last one ending in "…" when more text follows.
QString Label::truncatedLines(qreal width) const
{
    // Line breaks of the text end lines here too; the separator keeps the text's length.
    QString laidOut = m_text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int lastStart = -1;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == m_lines - 1) {
            lastStart = line.textStart();
            break;
        }
        lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lastStart < 0)
        return m_text;
    QString rest = m_text.mid(lastStart);
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    lines.append(QFontMetricsF(m_font).elidedText(rest, Qt::ElideRight, width));
    return lines.join(QLatin1Char('\n'));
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
    const QString shown = displayText(rect.width());
    const int flags = textFlags();
    if (m_shadowColor.isValid() && m_shadowColor.alpha() > 0) {
        painter->setPen(m_shadowColor);
        painter->drawText(rect.translated(m_shadowOffset), flags, shown);
    }
    const QColor color = m_highlighted && m_highlightedColor.isValid() ? m_highlightedColor : m_color;
    painter->setPen(color);
    painter->save();
    painter->setClipRect(rect.adjusted(0, -overhang(m_font), 0, overhang(m_font)), Qt::IntersectClip);
    // drawText would clip to the rectangle itself.
    painter->drawText(rect, flags | Qt::TextDontClip, shown);
    painter->restore();
}

} // namespace ui
