/*
 * Shows two lyric rows, one above the other, and colours the sung one from left to right. Each
 * line is a back label in the normal colour plus a front label with the same text in the sung
 * colour, inside a clipping mask whose width is the sung width. onPlayProgress drives it all: it
 * finds the row and word for the position, refills the back labels when the row changes, measures
 * the sung width and has the mask drawn. Even rows are sung in the upper line and odd rows in the
 * lower, so m_nowRow must be set before anything is filled or drawn.
 */
#include "lyrics/TowlineLyric.h"

#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cmath>

namespace {

ui::Label* makeLine(const QRectF& frame, Qt::Alignment alignment, const QFont& font, const QColor& color)
{
    auto* label = new ui::Label(frame);
    label->setNumberOfLines(1);
    label->setTextAlignment(alignment | Qt::AlignVCenter);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(color);
    label->setFont(font);
    label->setShadowColor(Qt::transparent);
    return label;
}

qreal textWidth(const ui::Label* label) { return LyricControl::wordDrawSize(label->text(), label->font()).width(); }

} // namespace

TowlineLyric::TowlineLyric(const QRectF& frame)
    : LyricControl(frame)
{
    initComponent(frame);
    setNeedRealTimeProgress(true);
}

void TowlineLyric::initComponent(const QRectF& frame)
{
    const qreal w = frame.width();
    const qreal h = frame.height();
    const qreal L = SINGLE_VLR_LEFT_DIST;
    m_normalColor = QStringLiteral("0xffffff");
    m_selColor = QStringLiteral("0x4ad7ff");
    m_lyricFontNormalSize = 37;
    m_lyricFontSelSize = 37;
    const QColor back = colorOr(m_normalColor, "#5d5d5d");
    const QColor front = colorOr(m_selColor, "#ee4901");
    const QFont font = lyricFont(m_lyricFontNormalSize);

    m_oneVlrBackView = new ui::ImageView(QRectF(0, 0, w, h));
    addSubview(m_oneVlrBackView);
    m_oneVlrView = new ui::View(QRectF(0, 0, w, std::trunc(h)));
    m_oneVlrView->setClipsToBounds(true);
    m_oneVlrBackView->addSubview(m_oneVlrView);

    m_oneVlrBackLabel = makeLine(QRectF(0, 0, w - L, h / 2), Qt::AlignLeft, font, back);
    m_oneVlrBackLabel->setShadowColor(Qt::gray);
    m_oneVlrBackLabel->setShadowOffset(QPointF(0, 0.5));
    m_twoVlrBackLabel = makeLine(QRectF(0, h / 2, w - L, h / 2), Qt::AlignRight, font, back);
    m_twoVlrBackLabel->setShadowColor(Qt::gray);
    m_twoVlrBackLabel->setShadowOffset(QPointF(0, 0.5));
    // The masks start empty, so no sung colour shows until a width is drawn. They are added after
    // the back labels because the coloured text has to lie over the plain one.
    m_oneVlrMaskView = new ui::View(QRectF());
    m_oneVlrMaskView->setClipsToBounds(true);
    m_oneVlrFrontLabel = makeLine(QRectF(0, 0, w - L, h / 2), Qt::AlignLeft, font, front);
    m_oneVlrMaskView->addSubview(m_oneVlrFrontLabel);
    m_twoVlrMaskView = new ui::View(QRectF());
    m_twoVlrMaskView->setClipsToBounds(true);
    m_twoVlrFrontLabel = makeLine(QRectF(0, 0, w - L, h / 2), Qt::AlignLeft, font, front);
    m_twoVlrMaskView->addSubview(m_twoVlrFrontLabel);
    for (ui::View* v : {static_cast<ui::View*>(m_oneVlrBackLabel), static_cast<ui::View*>(m_twoVlrBackLabel),
                        m_oneVlrMaskView, m_twoVlrMaskView})
        m_oneVlrView->addSubview(v);
}

qreal TowlineLyric::lineWidth() const { return m_oneVlrView->width() - SINGLE_VLR_LEFT_DIST; }

void TowlineLyric::clearVlrUI()
{
    for (ui::Label* label : {m_oneVlrBackLabel, m_twoVlrBackLabel, m_oneVlrFrontLabel, m_twoVlrFrontLabel})
        label->setText(QString());
}

void TowlineLyric::setLyric(const QString& fileName)
{
    clearVlrUI();
    LyricControl::setLyric(fileName);
}

void TowlineLyric::onPlayProgress(double seconds)
{
    if (m_lyricType != TwoLine)
        return;
    // Held to the end, so the row, word and texts read below all come from the same lyric.
    std::lock_guard lock(vlrDataLock());
    if (m_model.isEmpty())
        return;
    const double tick = tickForPosition(seconds);
    int row = -1, word = -1;
    bool last = false;
    if (!m_model.getPlayWordForTick(tick, &row, &word, &last))
        return;
    // No word is being sung yet: the coming rows are shown uncoloured, and there is no width to
    // measure.
    if (row < 0 || word < 0) {
        drawSingleBackLyricContentAhead(tick, true, 2);
        return;
    }
    // Row 0 counts as changed at every tick, so its texts, frames and masks are laid out afresh
    // each time.
    const bool changed = row == 0 || row != m_nowRow;
    m_nowRow = row;
    drawSingleBackLyricContent(tick, changed);

    const QString prefix = m_model.drawContent(row, word);
    const int rowStart = m_model.rowStartTimeByIndex(row);
    int wordStart = 0, wordDuration = 0;
    m_model.getWordInfo(row, word, &wordStart, &wordDuration);
    if (wordDuration <= 0)
        return;
    // The word's start counts from the start of its row. With tick 12340.6, row start 12000 and
    // word start 200, the tick rounds to 12341 and 141 have elapsed.
    const int elapsed = int(tick + 0.5) - rowStart - wordStart;
    const QString text = m_model.wordContent(row, word);
    if (text.isNull())
        return;
    const QFont font = m_oneVlrFrontLabel->font();
    const double part = wordDrawWidth(text, elapsed, wordDuration, font);
    // A part wider than the whole word would colour text beyond it, so such a tick leaves the mask
    // as it was.
    if (part < 0 || wordDrawSize(text, font).width() < part)
        return;
    // The sung width is the drawn prefix plus the sung part of the current word: 240 and 30 give
    // 270.
    const double total = wordDrawSize(prefix, font).width() + part;
    m_vlrContent = prefix;
    if (total > 0) {
        m_prePlayingLableWidth = m_curPlayingLabelWidth;
        m_curPlayingLabelWidth = total;
        drawSinglevlrFront();
    }
}

void TowlineLyric::drawSingleBackLyricContent(double tick, bool isNextRow)
{
    const QString content = m_model.lyricContent(tick, 1);
    if (content.isNull())
        return;
    m_singleLyricContent = content;
    if (isNextRow) {
        setOneVlrViewZero();
        resetSingleLabelContent();
        resetSingleLabelArea();
    }
}

void TowlineLyric::drawSingleBackLyricContentAhead(double tick, bool, int rowCountToDraw)
{
    const QString content = m_model.lyricContent(tick, rowCountToDraw);
    if (content.isNull())
        return;
    m_singleLyricContent = content;
    showSingleLyricAhead();
}

void TowlineLyric::showSingleLyricAhead()
{
    // With -1 the first row goes to the upper line, and whichever row is sung next counts as
    // changed.
    m_nowRow = -1;
    resetSingleLabelContent();
    resetSingleLabelArea();
    setOneVlrViewZero();
}

void TowlineLyric::resetSingleLabelContent()
{
    const QStringList parts = m_singleLyricContent.split(u'\n');
    if (parts.size() < 2)
        return;
    // The first part goes to the line its row is sung in: for row 3 that is the lower one, with
    // the following row above it. The test for a positive row is needed because -1 % 2 is -1,
    // which would pass as odd.
    const bool odd = m_nowRow % 2 != 0 && m_nowRow > 0;
    m_oneVlrBackLabel->setText(odd ? parts[1] : parts[0]);
    m_twoVlrBackLabel->setText(odd ? parts[0] : parts[1]);
    m_oneVlrBackLabel->setHidden(false);
    m_twoVlrBackLabel->setHidden(false);
}

// Must run after the texts are set, since it measures them. A label is at least the line width,
// which gives the right-aligned row its room, and grows to the text width for a long row so that
// it can scroll. Setting x to 0 undoes the scroll of the row before.
void TowlineLyric::resetSingleLabelArea()
{
    const qreal span = lineWidth();
    const qreal oneWidth = qMax(textWidth(m_oneVlrBackLabel), span);
    m_oneVlrBackLabel->setFrame(0, 0, oneWidth, m_oneVlrBackLabel->height());
    const qreal twoWidth = qMax(textWidth(m_twoVlrBackLabel), span);
    m_twoVlrBackLabel->setFrame(0, bounds().height() / 2, twoWidth, m_twoVlrBackLabel->height());
}

void TowlineLyric::setOneVlrViewZero()
{
    m_oneVlrMaskView->setFrame(QRectF());
    m_twoVlrMaskView->setFrame(QRectF());
}

void TowlineLyric::drawSinglevlrFront()
{
    if (m_nowRow % 2 != 0)
        drawSecondSingleFrontLabel();
    else
        drawSingleFrontLabel();
}

// A row that fits, or whose sung edge is still short of g.T, stays put while the mask widens.
// After that a long row scrolls left under a mask of fixed width until its right end is in view,
// and then the mask grows again.
void TowlineLyric::drawSingleFrontLabel()
{
    const LineGeometry g = measureLine(m_oneVlrBackLabel, m_oneVlrFrontLabel);
    if (g.S <= g.V - g.L || g.lead + g.cur < g.T) {
        m_oneVlrFrontLabel->setFrame(0, g.B.y(), g.B.width(), g.B.height());
        m_oneVlrMaskView->setFrame(g.B.x(), g.B.y(), g.cur, g.B.height());
    } else if (g.F.x() + g.F.width() > g.V) {
        // Take g.V 600, g.L 0 and a text 900 wide: g.T is 500, and at a sung width of 650 x is
        // -150, which puts the sung edge at 500. Both labels get the same x, or the coloured text
        // would slip off the plain one.
        const qreal x = g.L - (g.lead + g.cur - g.T);
        m_oneVlrFrontLabel->setFrame(x, g.B.y(), g.B.width(), g.B.height());
        m_oneVlrBackLabel->setFrame(x, g.B.y(), g.B.width(), g.B.height());
        m_oneVlrMaskView->setFrame(0, g.B.y(), g.T, g.B.height());
    } else {
        // The text now rests where the last scroll step left it. In the same example, with the
        // front label at -300, a sung width of 850 gives a mask of 550.
        m_oneVlrMaskView->setFrame(0, g.B.y(), g.lead + g.cur + g.F.x() - g.L, g.B.height());
        m_oneVlrBackLabel->setFrame(g.F);
    }
}

// Works like drawSingleFrontLabel, but the mask itself stands at the lower line's y, so the front
// label keeps y 0 inside it. A row that fits needs its own branch because its text is aligned
// right.
void TowlineLyric::drawSecondSingleFrontLabel()
{
    const LineGeometry g = measureLine(m_twoVlrBackLabel, m_twoVlrFrontLabel);
    if (g.S <= g.V - g.L) {
        m_twoVlrFrontLabel->setFrame(0, 0, g.B.width(), g.B.height());
        // The mask starts where the right-aligned text starts.
        m_twoVlrMaskView->setFrame(std::trunc(g.V - g.S), g.B.y(), g.cur, g.B.height());
    } else if (g.lead + g.cur < g.T) {
        m_twoVlrFrontLabel->setFrame(0, 0, g.B.width(), g.B.height());
        m_twoVlrMaskView->setFrame(g.B.x(), g.B.y(), g.cur, g.B.height());
    } else if (g.F.x() + g.F.width() > g.V) {
        const qreal x = g.L - (g.lead + g.cur - g.T);
        m_twoVlrFrontLabel->setFrame(x, 0, g.B.width(), g.B.height());
        m_twoVlrBackLabel->setFrame(x, std::trunc(g.B.y()), g.B.width(), g.B.height());
        m_twoVlrMaskView->setFrame(0, std::trunc(g.B.y()), g.T, g.B.height());
    } else {
        const QRectF mask(0, g.B.y(), g.lead + g.cur + g.F.x() - g.L, g.B.height());
        m_twoVlrMaskView->setFrame(mask);
        m_twoVlrBackLabel->setFrame(g.F.x(), mask.y(), g.B.width(), g.B.height());
    }
}

// Also copies the back text into the front label, which must happen before the width is taken. The
// frames are those left by the previous tick or a row change, so callers read the scroll reached
// so far from g.F before moving anything.
TowlineLyric::LineGeometry TowlineLyric::measureLine(ui::Label* backLabel, ui::Label* frontLabel) const
{
    LineGeometry g;
    g.B = backLabel->frame();
    g.F = frontLabel->frame();
    g.V = m_oneVlrView->width();
    g.L = SINGLE_VLR_LEFT_DIST;
    frontLabel->setText(backLabel->text());
    g.S = textWidth(frontLabel);
    g.cur = m_curPlayingLabelWidth;
    g.lead = (g.F.width() - g.L - g.S) / 2;
    // The sung edge is held 100 points before the right edge while a long row scrolls.
    g.T = g.V - 100 - g.L;
    return g;
}
