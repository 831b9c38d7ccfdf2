#include "ui/Label.h"

#include "ui/Font.h"
#include "ui/MainThreadCheck.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace ui {

namespace {

// Letters that hang below the line (or a tall face's accents) may reach past a label as high as
// its font, as on the tablet: the text is clipped at the label's sides only, within a band of
// the font's height above and below.
qreal overhang(const QFont& font) { return QFontMetricsF(font).height(); }

// A line this long is drawn by the stretch on show; a shorter one whole.
constexpr qsizetype kLongLine = 512;
// The characters between two places a long line may be cut at.
constexpr int kStretch = 64;

// Whether a line drawn in stretches looks as drawn whole: drawText turns tabs and returns into
// blanks and may take "&" as a mark, and a right-to-left run is laid out across its stretch.
bool cutsCleanly(const QString& line)
{
    for (const QChar c : line) {
        if (c == u'\t' || c == u'\r' || c == u'&')
            return false;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDF:
        case QChar::DirPDI: return false;
        default: break;
        }
    }
    return true;
}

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
    forgetShown();
    update();
    // The old text's tails outside the frame go too.
    if (QGraphicsScene* s = scene())
        s->update(mapRectToScene(boundingRect().adjusted(0, -overhang(m_font), 0, overhang(m_font))));
}

void Label::setFont(const QFont& font)
{
    checkMainThread(Q_FUNC_INFO);
    // Set again at every step of a lyric's highlight: the same font keeps what was laid out.
    if (font == m_font)
        return;
    m_font = font;
    forgetShown();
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
    if (qMax(0, lines) == m_lines)
        return;
    m_lines = qMax(0, lines);
    forgetShown();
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
    if (mode == m_lineBreakMode)
        return;
    m_lineBreakMode = mode;
    forgetShown();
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

const QString& Label::shownText(qreal width) const
{
    if (width != m_shownWidth) {
        m_shown = displayText(width);
        m_shownWidth = width;
    }
    return m_shown;
}

void Label::forgetShown()
{
    m_shownWidth = -1;
    m_shown.clear();
    m_markedText.clear();
    m_marks.clear();
}

void Label::markStretches(const QString& shown, QPaintDevice* device) const
{
    m_markedText = shown;
    m_marks.clear();
    if (!cutsCleanly(shown))
        return;
    // Laid out as drawText lays out one line: no wrapping, trailing blanks counted.
    QTextLayout layout(shown, m_font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(0x01000000);
    layout.endLayout();
    if (!line.isValid() || layout.lineCount() != 1)
        return;
    m_markedAdvance = line.horizontalAdvance();
    for (int i = 0; i < shown.size(); i += kStretch) {
        int at = i;
        while (at < shown.size() && !layout.isValidCursorPosition(at))
            ++at;
        if (m_marks.isEmpty() || at > m_marks.constLast().first)
            m_marks.append({at, line.cursorToX(at)});
    }
    if (m_marks.constLast().first < shown.size())
        m_marks.append({int(shown.size()), line.cursorToX(int(shown.size()))});
}

void Label::drawShown(QPainter* painter, const QRectF& rect, int flags, const QString& shown) const
{
    if (m_lines != 1 || shown.size() < kLongLine || !painter->hasClipping()) {
        painter->drawText(rect, flags, shown);
        return;
    }
    const QRectF visible = painter->clipBoundingRect();
    if (shown != m_markedText)
        markStretches(shown, painter->device());
    if (m_marks.size() < 2) {
        painter->drawText(rect, flags, shown);
        return;
    }
    qreal start = rect.x();
    if (flags & Qt::AlignRight)
        start = rect.right() - m_markedAdvance;
    else if (flags & Qt::AlignHCenter)
        start = rect.x() + (rect.width() - m_markedAdvance) / 2;
    const auto byX = [](const std::pair<int, qreal>& mark, qreal x) { return mark.second < x; };
    // The last mark at or before the clip's left side, the first at or after its right side.
    auto from = std::lower_bound(m_marks.cbegin(), m_marks.cend(), visible.left() - start, byX);
    if (from != m_marks.cbegin() && (from == m_marks.cend() || from->second > visible.left() - start))
        --from;
    auto to = std::lower_bound(from, m_marks.cend(), visible.right() - start, byX);
    if (to == m_marks.cend())
        --to;
    if (to <= from)
        return; // nothing of it is on show
    const QString piece = shown.mid(from->first, to->first - from->first);
    const QRectF at(start + from->second, rect.y(), to->second - from->second, rect.height());
    painter->drawText(at, (flags & ~int(Qt::AlignHorizontal_Mask)) | Qt::AlignLeft, piece);
}

void Label::draw(QPainter* painter, const QRectF& rect)
{
    if (m_text.isEmpty())
        return;
    painter->setFont(m_font);
    const QString& shown = shownText(rect.width());
    const int flags = textFlags();
    if (m_shadowColor.isValid() && m_shadowColor.alpha() > 0) {
        painter->setPen(m_shadowColor);
        drawShown(painter, rect.translated(m_shadowOffset), flags, shown);
    }
    const QColor color = m_highlighted && m_highlightedColor.isValid() ? m_highlightedColor : m_color;
    painter->setPen(color);
    painter->save();
    painter->setClipRect(rect.adjusted(0, -overhang(m_font), 0, overhang(m_font)), Qt::IntersectClip);
    // drawText would clip to the rectangle itself.
    drawShown(painter, rect, flags | Qt::TextDontClip, shown);
    painter->restore();
}

} // namespace ui
