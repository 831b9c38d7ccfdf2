/*
 * Paints one lyric row with two labels of the same text, the highlighted one inside a clipping
 * mask as wide as the sung part. The mask is a child of the plain label, so moving that label
 * pages both together. Changes of text, font or alignment end in ReviewLyric, which measures the
 * row again and empties the mask. Progress comes in through setMaskValue or setMaskTime; both set
 * the mask's width and let CheckVlrPoint decide whether the row must page.
 */
#include "lyrics/LyricViewCell.h"

#include "foundation/UIColorColorEx.h"
#include "lyrics/LyricControl.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

ui::Label* rowLabel(const QRectF& frame, const QFont& font, const QColor& color)
{
    auto* label = new ui::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setShadowColor(Qt::transparent);
    label->setNumberOfLines(1);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

qreal widthOf(const QString& text, const QFont& font) { return LyricControl::wordDrawSize(text, font).width(); }

} // namespace

LyricViewCell::LyricViewCell(const QRectF& frame)
    : ui::View(frame)
    , m_font(ui::Font::systemFont(14))
{
    setClipsToBounds(true);
    m_lyricLabel = rowLabel(QRectF(0, 0, frame.width(), frame.height()), m_font, Qt::white);
    m_highlightMask = new ui::View(QRectF(0, 0, frame.width(), frame.height()));
    m_highlightMask->setClipsToBounds(true);
    m_highlightLabel = rowLabel(QRectF(0, 0, frame.width(), frame.height()), m_font,
                                UIColorColorEx::colorWithHexString(QStringLiteral("#4ad7ff")));
    m_highlightMask->addSubview(m_highlightLabel);
    m_lyricLabel->addSubview(m_highlightMask);
    addSubview(m_lyricLabel);
    // Comes last because it runs ReviewLyric, which needs all three views.
    setTextAlignment(1);
}

qreal LyricViewCell::lineHeight() const { return QFontMetricsF(m_font).height(); }

void LyricViewCell::setText(const QString& text)
{
    m_text = text;
    m_lyricLabel->setText(text);
    m_highlightLabel->setText(text);
    ReviewLyric();
}

void LyricViewCell::setFont(const QFont& font)
{
    m_font = font;
    const QRectF f = m_lyricLabel->frame();
    m_lyricLabel->setFrame(f.x(), f.y(), f.width(), lineHeight());
    m_lyricLabel->setFont(font);
    m_highlightLabel->setFont(font);
    ReviewLyric();
}

void LyricViewCell::setFontSize(qreal size) { setFont(ui::Font::withSize(m_font, size)); }

void LyricViewCell::setTextAlignment(int alignment)
{
    m_textAlignment = alignment;
    const Qt::Alignment a = alignment == 0 ? Qt::AlignLeft : alignment == 2 ? Qt::AlignRight : Qt::AlignHCenter;
    m_lyricLabel->setTextAlignment(a | Qt::AlignVCenter);
    m_highlightLabel->setTextAlignment(a | Qt::AlignVCenter);
    ReviewLyric();
}

QColor LyricViewCell::lyricColor() const { return m_lyricLabel->textColor(); }

void LyricViewCell::setLyricColor(const QColor& color) { m_lyricLabel->setTextColor(color); }

QColor LyricViewCell::lyricHighlightColor() const { return m_highlightLabel->textColor(); }

void LyricViewCell::setLyricHighlightColor(const QColor& color) { m_highlightLabel->setTextColor(color); }

// Fits the labels to the text's measured width, so that a mask width in points matches a place in
// the text. The sung part starts again from nothing.
void LyricViewCell::ReviewLyric()
{
    const qreal w = widthOf(m_text, m_font);
    const qreal h = lineHeight();
    const qreal top = height() / 2 - h / 2;
    qreal x = 0;
    int mask = FlexibleRightMargin;
    if (m_textAlignment == 2) {
        x = width() - w;
        mask = FlexibleLeftMargin;
    } else if (m_textAlignment == 1) {
        // A text wider than the cell gets a negative x here: 500 in a cell of 300 gives -100. The
        // page check at the end then moves it to 0, so that the row's beginning shows.
        x = width() / 2 - w / 2;
        mask = AutoresizingNone;
    }
    m_lyricLabel->setAutoresizingMask(mask);
    m_lyricLabel->setFrame(x, top, w, h);
    m_highlightMask->setFrame(0, 0, w, h);
    m_highlightLabel->setFrame(0, 0, w, h);
    // No page has this number, so the check run by setMaskValue places a wide row even on page 0.
    m_vlrOnPage = -1;
    setMaskValue(0, 0);
}

void LyricViewCell::setMaskValue(float value, float seconds)
{
    m_maskValue = value;
    const QRectF m = m_highlightMask->frame();
    // The value is a share of m_maskMaxValue: 0.25 of 1 on a label 400 wide gives a mask of 100.
    m_highlightMask->setFrame(m.x(), m.y(), value * m_lyricLabel->width() / m_maskMaxValue, m.height());
    CheckVlrPoint(seconds);
}

void LyricViewCell::CheckVlrPoint(float seconds)
{
    const QRectF label = m_lyricLabel->frame();
    // A row narrower than the cell stays where its alignment put it.
    if (label.width() < width())
        return;
    // Paging by two thirds keeps a third of the old page in sight. In a cell of 300 a page is 200,
    // so a mask of 450 is on page 2 and asks for x = -400.
    const int pageWidth = int(width() * 2 / 3);
    if (pageWidth <= 0)
        return;
    const int page = int(m_highlightMask->width() / pageWidth);
    if (page == m_vlrOnPage)
        return;
    qreal x = -(page * pageWidth);
    // Stops the row's end at the cell's right edge: a label of 500 in a cell of 300 goes no
    // further left than -200.
    if (x < width() - label.width())
        x = width() - label.width();
    const QRectF to(x, label.y(), label.width(), label.height());
    if (seconds < 0.01f)
        m_lyricLabel->setFrame(to);
    else
        ui::Animation::animate(seconds, [this, to] { m_lyricLabel->setFrame(to); });
    m_vlrOnPage = page;
}

// Adds the width of the words already passed to a share of the word being sung. At 1100 ms, a word
// 40 wide that starts at 1000 and lasts 400 adds 10.
void LyricViewCell::setMaskTime(double r)
{
    QString prefix;
    const qreal labelWidth = m_lyricLabel->width();
    const QRectF m = m_highlightMask->frame();
    for (qsizetype i = 0; i < m_rowWords.size(); ++i) {
        const LyricViewRow::Word& word = m_rowWords[i];
        // Both bounds are strict, so between two words, or exactly on a word's edge, the mask
        // keeps the width it had.
        if (word.offset < r && r < word.offset + word.duration) {
            qreal sung = widthOf(word.text, m_font) * (r - word.offset) / qMax(word.duration, 1);
            if (!prefix.isEmpty())
                sung += widthOf(prefix, m_font);
            m_maskValue = labelWidth > 0 ? float(sung * m_maskMaxValue / labelWidth) : 0;
            m_highlightMask->setFrame(m.x(), m.y(), sung, m.height());
            break;
        }
        // Before the first word the mask is empty, and after the last it covers the whole label.
        if (i == 0 && r < word.offset) {
            m_maskValue = 0;
            m_highlightMask->setFrame(m.x(), m.y(), 0, m.height());
        } else if (i == m_rowWords.size() - 1 && r > word.offset + word.duration) {
            m_maskValue = m_maskMaxValue;
            m_highlightMask->setFrame(m.x(), m.y(), labelWidth, m.height());
        }
        prefix += word.text;
    }
    CheckVlrPoint(0.2f);
}
