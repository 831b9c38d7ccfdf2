/*
 * Shows several lyric rows as labels and colours the current one as it is sung. onPlayProgress is
 * the way in: under the model's lock it finds the row and word for a time, fills and places the
 * labels, and works out the sung width, which updateLabel then shows through a clipping view laid
 * over the current label. A change of row also starts a timed slip that lifts the labels by one
 * row. A drag feeds its own times through onPlayProgress while the engine's positions are off, and
 * seeks the audio when it ends. A slip must be stopped before the next can start.
 */
#include "lyrics/MultilineLyric.h"

#include "lyrics/LyricEngineHooks.h"
#include "lyrics/UILyricProgressHD.h"
#include "platform/MainThread.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGestureBegan = 1;
constexpr int kGestureChanged = 2;
constexpr int kGestureEnded = 3;

} // namespace

MultilineLyric::MultilineLyric(const QRectF& frame)
    : LyricControl(frame)
{
    initComponent(frame);
    setNeedRealTimeProgress(true);
}

MultilineLyric::~MultilineLyric()
{
    // Also hides the last label, so it has to run while the row labels are still alive.
    stopSlipupTimer();
    stopAdjustTimer();
    // The bubble's views are children of the row area and go with it.
    m_lyricProgress.reset();
}

void MultilineLyric::initComponent(const QRectF& frame)
{
    m_normalColor = QStringLiteral("0xffffff");
    m_selColor = QStringLiteral("0x4ad7ff");
    m_lyricShowRowCount = 7;
    m_lyricFontNormalSize = 28;
    m_lyricFontSelSize = 37;
    const QColor rowColor = colorOr(m_normalColor, "#5d5d5d");
    const QColor sungColor = colorOr(m_selColor, "#ee4901");
    const int N = m_lyricShowRowCount;

    m_vlrView = new ui::View(QRectF(0, 0, frame.width(), frame.height()));
    m_vlrView->setClipsToBounds(true);
    addSubview(m_vlrView);
    // Whole points only: a height of 500 with 7 rows gives 71.
    m_rowHeight = std::trunc(m_vlrView->height() / N);
    const qreal K = m_vlrView->width();
    const QFont normal = lyricFont(m_lyricFontNormalSize);
    // Makes one label more than the rows shown. With 7 rows, label 7 starts at the lower edge and
    // rises into view during a slip.
    for (int i = 0; i <= N; ++i) {
        auto* label = new ui::Label(QRectF(0, i * m_rowHeight, K, m_rowHeight));
        label->setNumberOfLines(1);
        label->setTextAlignment(Qt::AlignCenter);
        label->setBackgroundColor(Qt::transparent);
        label->setShadowColor(Qt::transparent);
        label->setTextColor(rowColor);
        label->setFont(normal);
        m_vlrView->addSubview(label);
        m_vlrLabels.append(label);
    }
    m_lastLyricLable = m_vlrLabels[N];
    m_lastLyricLable->setHidden(true);
    // Clips the sung-colour copy of the current row: widening this view's frame uncovers more of
    // the coloured text, and an empty frame hides it.
    m_singleVlrView = new ui::View(QRectF());
    m_singleVlrView->setClipsToBounds(true);
    m_vlrlabel = new ui::Label(QRectF());
    m_vlrlabel->setNumberOfLines(1);
    m_vlrlabel->setTextAlignment(Qt::AlignCenter);
    m_vlrlabel->setBackgroundColor(Qt::transparent);
    m_vlrlabel->setShadowColor(Qt::transparent);
    m_vlrlabel->setTextColor(sungColor);
    m_singleVlrView->addSubview(m_vlrlabel);
    m_vlrView->addSubview(m_singleVlrView);

    m_slipTotalDistance = m_vlrView->height() / N;
    m_slipDistance = m_slipTotalDistance / kSlipTimes;
    // The growth from 28 to 37 is spread over the slip's steps; the cast keeps the fraction of
    // each step.
    m_fontChangeBigSize = qreal(m_lyricFontSelSize - m_lyricFontNormalSize) / kSlipTimes;

    QImage line = ui::Image::named(QStringLiteral("HD_drag_lyric_bg"));
    if (line.isNull())
        line = UILyricProgressHD::defaultImage();
    m_lyricProgress = std::make_unique<UILyricProgressHD>(line, int(std::trunc(width())));
    m_lyricProgress->showLyricProgress(false);
    const QRectF bubble = m_lyricProgress->frame();
    m_lyricProgress->setFrame(QRectF(0, m_vlrView->height() / 2 - 16, bubble.width(), bubble.height()));
    m_vlrView->addSubview(m_lyricProgress->showImageView());

    m_pan = new ui::PanGestureRecognizer(this);
    m_pan->addTarget([this](ui::GestureRecognizer* recognizer) { gestureEvent(recognizer); });
    m_vlrView->addGestureRecognizer(m_pan);
}

ui::Label* MultilineLyric::kLabel(int i) const
{
    return i >= 0 && i < m_vlrLabels.size() ? m_vlrLabels[i] : nullptr;
}

// Rows up to half() play in the label of their own index, later ones in the label below the
// centre, from where the slip lifts them. With half() at 3, row 2 gives 2 and row 10 gives 4.
int MultilineLyric::curPlayLabelIndex() const { return m_nowRow <= half() ? m_nowRow : half() + 1; }

void MultilineLyric::clearVlrUI()
{
    m_vlrlabel->setText(QString());
    setCurrentVlrViewZero();
    for (ui::Label* label : m_vlrLabels) {
        // An empty frame also puts label 0 at y 0, so drawBackLyricContent lays the rows out
        // afresh at the next change instead of keeping their places.
        label->setFrame(QRectF());
        label->setText(QString());
        label->setHidden(true);
    }
}

void MultilineLyric::setLyric(const QString& fileName)
{
    clearVlrUI();
    LyricControl::setLyric(fileName);
}

void MultilineLyric::clearVlrData()
{
    stopSlipupTimer();
    m_curSlipHeightInc = 0;
    // Without a playing label updateLabel returns at once, until onPlayProgress picks a new one.
    m_curPlayingLabel = nullptr;
    LyricControl::clearVlrData();
}

void MultilineLyric::onPlayProgress(double seconds)
{
    if (m_lyricType != MultiLine)
        return;
    bool layAhead = false;
    bool paint = false;
    {
        std::lock_guard lock(vlrDataLock());
        if (m_model.isEmpty())
            return;
        m_vlrView->setHidden(false);
        const double tick = tickForPosition(seconds);
        int row = -1, word = -1;
        bool last = false;
        if (!m_model.getPlayWordForTick(tick, &row, &word, &last))
            return;
        const int N = m_lyricShowRowCount;
        // No word is being sung at this tick, so the rows take the lead-in layout, done below once
        // the lock is released.
        if (row < 0 || word < 0) {
            layAhead = drawBackLyricContentAhead(tick);
        } else {
            // The first sung row after a lead-in. The labels are filled and placed while m_nowRow
            // is still -1, which puts label 0 on the centre line.
            if (m_nowRow == -1) {
                const QString content = m_model.lyricContent(tick, N);
                if (!content.isNull()) {
                    m_lyricBackContent = content;
                    resetLabelContent();
                    resetKLabelsArea();
                }
            }
            // Compared before m_nowRow is overwritten; the layout, the opacities and the slip
            // below all depend on it.
            const bool changed = row != m_nowRow;
            m_nowRow = row;
            if (ui::Label* label = curPlayLabel()) {
                if (changed) {
                    klabelalpha();
                    // Up to half() the new row moves on to another label, so the one just sung
                    // gets its normal font back first.
                    if (m_nowRow <= half() && m_curPlayingLabel)
                        m_curPlayingLabel->setFont(lyricFont(m_lyricFontNormalSize));
                }
                m_curPlayingLabel = label;
            }
            drawBackLyricContent(tick, changed);
            const QString prefix = m_model.drawContent(row, word);
            if (prefix.isNull())
                return;
            const int rowStart = m_model.rowStartTimeByIndex(row);
            int wordStart = 0, wordDuration = 0;
            m_model.getWordInfo(row, word, &wordStart, &wordDuration);
            if (wordDuration > 0) {
                // The tick is rounded, then counted from the word's start, which is itself an
                // offset from the row's start: tick 12345.6, row 12000 and word 200 give 146.
                const int elapsed = int(tick + 0.5) - rowStart - wordStart;
                const QString text = m_model.wordContent(row, word);
                if (!text.isNull() && m_curPlayingLabel) {
                    const QFont font = m_curPlayingLabel->font();
                    const double part = wordDrawWidth(text, elapsed, wordDuration, font);
                    if (part >= 0) {
                        // The sung width is that of the prefix plus the sung part of the current
                        // word, cut to whole points.
                        const double total = std::trunc(wordDrawSize(prefix, font).width() + part);
                        m_vlrContent = prefix;
                        if (total > 0) {
                            m_prePlayingLableWidth = m_curPlayingLabelWidth;
                            m_curPlayingLabelWidth = total;
                            paint = true;
                        }
                    }
                }
                // Row 0 is already laid on the centre line, so only later rows slip. This must
                // follow drawBackLyricContent, which stops the previous slip; startSlipUpTimer
                // refuses to start over one.
                if (m_nowRow > 0 && changed)
                    startSlipUpTimer();
            }
        }
    }
    // The lead-in layout and the sung overlay read only the labels, after the tick's lock.
    if (layAhead)
        showLyricAhead();
    if (paint)
        updateLabel();
}

bool MultilineLyric::drawBackLyricContentAhead(double tick)
{
    const QString content = m_model.lyricContent(tick, m_lyricShowRowCount);
    if (content.isNull())
        return false;
    m_lyricBackContent = content;
    return true;
}

void MultilineLyric::showLyricAhead()
{
    // With -1 here, the next sung row counts as a change and gets its first layout again, also
    // after a jump back to before the first word.
    m_nowRow = -1;
    resetLabelContent();
    resetKLabelsAreaAhead();
}

void MultilineLyric::resetKLabelsAreaAhead()
{
    const QFont normal = lyricFont(m_lyricFontNormalSize);
    for (int i = 0; i < m_vlrLabels.size(); ++i) {
        ui::Label* label = m_vlrLabels[i];
        if (label != m_curPlayingLabel)
            label->setFont(normal);
        // A label that updateLabel has pushed left keeps that offset; the others start at 0. Label
        // 0 lies half() rows down and the rest follow beneath it.
        const qreal x = label->frame().x() < 0 ? label->frame().x() : 0;
        label->setFrame(x, i * m_rowHeight + half() * m_rowHeight, labelWidthFor(label), m_rowHeight);
    }
    setCurrentVlrViewZero();
}

void MultilineLyric::drawBackLyricContent(double tick, bool changed)
{
    const QString content = m_model.lyricContent(tick, m_lyricShowRowCount);
    if (content.isNull())
        return;
    m_lyricBackContent = content;
    // Within a row only the text is refreshed, except for row 0, which is laid out again on each
    // call.
    if (!changed) {
        if (m_nowRow == 0) {
            m_curPlayingLabelWidth = 0;
            resetLabelContent();
            resetKLabelsArea();
        }
        return;
    }
    stopSlipupTimer();
    // Empties the clip, so the old row's colouring does not linger over the new one.
    setCurrentVlrViewZero();
    m_curPlayingLabelWidth = 0;
    // While the first label is still below the top edge, the rows keep their places and the slip
    // alone carries them up.
    if (m_nowRow <= half() && m_vlrLabels[0]->frame().y() > 0)
        return;
    resetLabelContent();
    resetKLabelsArea();
}

void MultilineLyric::clearAllbackLyric()
{
    for (ui::Label* label : m_vlrLabels)
        label->setText(QString());
}

void MultilineLyric::resetLabelContent()
{
    const QStringList parts = m_lyricBackContent.split(u'\n');
    clearAllbackLyric();
    // The piece after the last line break is left out: "a\nb\n" splits into three parts and fills
    // labels 1 and 0. Labels without a part stay blank, and empty content fills none.
    for (qsizetype i = qMin<qsizetype>(parts.size() - 2, m_vlrLabels.size() - 1); i >= 0; --i) {
        m_vlrLabels[i]->setText(parts[i]);
        m_vlrLabels[i]->setHidden(false);
    }
}

// Never narrower than the row area, so short text can be centred in it; a wider result marks a
// line that updateLabel has to scroll. It measures in the label's present font, so the font must
// be set first.
qreal MultilineLyric::labelWidthFor(const ui::Label* label) const
{
    const qreal K = m_vlrView->width();
    const qreal text = wordDrawSize(label->text(), label->font()).width();
    return text <= K ? K : text;
}

void MultilineLyric::resetKLabelsArea()
{
    const int N = m_lyricShowRowCount;
    const int h = half();
    const qreal H = m_rowHeight;
    qreal off = 0;
    // Early rows are pushed down so that the current one is on the centre line: with half() at 3,
    // row 1 shifts all labels by two rows and lands at 3. Before the first row, -1 gives four rows
    // less one, the same place as for row 0.
    if (m_nowRow < h) {
        off = (h - m_nowRow) * H;
        if (m_nowRow < 0)
            off += m_nowRow * H;
    }
    const QFont normal = lyricFont(m_lyricFontNormalSize);
    const QFont large = lyricFont(m_lyricFontSelSize);
    for (int i = 0; i <= N; ++i) {
        ui::Label* label = m_vlrLabels[i];
        if (i < N) {
            label->setHidden(false);
            // Beyond half() the playing label starts one row low in the normal font, and
            // slipKLabelsArea enlarges it on its way up.
            if (label == m_curPlayingLabel)
                label->setFont(m_nowRow <= h && i <= h ? large : normal);
            else if (i == h && m_nowRow > h && m_curPlayingLabel)
                label->setFont(m_curPlayingLabel->font());
            else if (i == 0 || i > h + 1)
                label->setFont(normal);
        }
        label->setFrame(0, i * H + off, labelWidthFor(label), H);
        // The overlay takes the label's size and font, so that its centred text falls exactly on
        // the text beneath.
        if (label == m_curPlayingLabel) {
            m_vlrlabel->setFrame(m_vlrlabel->frame().x(), 0, label->width(), label->height());
            m_vlrlabel->setFont(label->font());
        }
    }
    // Here the centre label holds the row just sung, the current one being the label below it.
    if (m_nowRow > h)
        m_vlrLabels[h]->setFont(normal);
}

void MultilineLyric::setCurrentVlrViewZero() { m_singleVlrView->setFrame(QRectF()); }

int MultilineLyric::lyricRowCountByFontSize(int size)
{
    // The rows a screen of the tablet holds at each size; the wide phone screen is not ours.
    int rows = 11;
    switch (size) {
    case 12: rows = 17; break;
    case 14: rows = 15; break;
    case 16: rows = 13; break;
    case 18: rows = 11; break;
    case 20: rows = 9; break;
    default: break;
    }
    // The font size 28 set in initComponent has no case of its own, so it gives 11 - 2 = 9.
    return rows - 2;
}

// The opacity lost for each row of distance from the current one.
double MultilineLyric::alphabyte(int n)
{
    switch (n) {
    case 7:
    case 9: return 0.25;
    case 11: return 0.16;
    case 13: return 0.13;
    case 15: return 0.11;
    default: return 0.1;
    }
}

void MultilineLyric::klabelalpha()
{
    const int n = lyricRowCountByFontSize(m_lyricFontNormalSize);
    const double step = alphabyte(n);
    const int c = curPlayLabelIndex();
    for (int i = 0; i < m_vlrLabels.size(); ++i) {
        const int distance = std::abs(i - c);
        // With a step of 0.25 the current row has 1, its neighbours 0.75, then 0.5 and 0.25; from
        // the fourth row on the lower bound holds it at 0.
        if (distance <= n)
            m_vlrLabels[i]->setAlpha(qMax(0.0, 1.0 - step * distance));
    }
}

void MultilineLyric::updateLabel()
{
    ui::Label* C = m_curPlayingLabel;
    if (!C)
        return;
    m_vlrlabel->setFont(C->font());
    m_vlrlabel->setText(C->text());
    const QRectF c = C->frame();
    const qreal K = m_vlrView->width();
    const qreal S = wordDrawSize(C->text(), C->font()).width();
    const qreal lead = (c.width() - S) / 2;
    const qreal cur = m_curPlayingLabelWidth;
    const qreal T = K - 100;
    const qreal overlayX = m_vlrlabel->frame().x();
    // A line that fits, or whose sung part ends before T, stays put and only the clip widens: K
    // 600, S 400 and cur 150 give a lead of 100 and a clip of 250.
    if (S <= K || lead + cur < T) {
        m_vlrlabel->setFrame(0, 0, c.width(), c.height());
        m_singleVlrView->setFrame(c.x(), c.y(), lead + c.x() + cur, c.height());
        return;
    }
    const qreal shift = lead + cur - T;
    // A long line scrolls so that the sung edge stays at T. With K 600, S 900 and cur 600, T is
    // 500 and the overlay goes to -100. The row label moves only by the difference from the
    // overlay's last x, which keeps the two in step.
    if (m_vlrlabel->width() - shift > K) {
        m_vlrlabel->setFrame(-shift, 0, c.width(), c.height());
        C->setFrame(c.x() - (shift + overlayX), c.y(), c.width(), c.height());
        m_singleVlrView->setFrame(0, c.y(), T, c.height());
    } else {
        // The rest of the line now fits, so the text stops scrolling and the sung edge runs on:
        // cur 850 with the overlay at -299 gives a clip of 551.
        m_vlrlabel->setFrame(overlayX, 0, c.width(), c.height());
        m_singleVlrView->setFrame(0, c.y(), lead + cur + overlayX, c.height());
    }
}

void MultilineLyric::startSlipUpTimer()
{
    // A finished slip also blocks a new one, because its height stays above 0 until
    // stopSlipupTimer clears it.
    if (m_slipTimer || m_curSlipHeightInc > 0)
        return;
    m_curSlipHeightInc = 0;
    m_curPlayRowSize = m_lyricFontNormalSize;
    m_lastLyricLable->setHidden(false);
    scheduleSlipStep();
}

void MultilineLyric::scheduleSlipStep()
{
    m_slipTimer = platform::Clock::shared()->schedule(kSlipStepMs, this, [this] {
        // The timer fires once per step. Its id is cleared first, as slipKLabelsArea may store
        // that of the next step.
        m_slipTimer = 0;
        slipKLabelsArea();
    });
}

void MultilineLyric::slipKLabelsArea()
{
    if (m_curSlipHeightInc >= m_slipTotalDistance)
        return;
    m_curSlipHeightInc += m_slipDistance;
    const int h = half();
    const qreal large = m_lyricFontSelSize;
    for (int i = 0; i < m_vlrLabels.size(); ++i) {
        ui::Label* label = m_vlrLabels[i];
        const QRectF frame = label->frame();
        const qreal newY = frame.y() - m_slipDistance;
        if (i == 0 && newY < 0) {
            label->setFont(lyricFont(m_lyricFontNormalSize));
        } else if (i == m_nowRow && m_nowRow <= h) {
            label->setFont(lyricFont(large));
        } else if (label == m_curPlayingLabel) {
            // Grows from the normal size by one share per step and is capped at the large size.
            m_curPlayRowSize = qMin(m_curPlayRowSize + m_fontChangeBigSize, large);
            label->setFont(lyricFont(m_curPlayRowSize));
        } else if (label != m_lastLyricLable && i != h) {
            label->setFont(lyricFont(m_lyricFontNormalSize));
        }
        // The width is measured again because the font may just have changed.
        label->setFrame(frame.x(), newY, labelWidthFor(label), frame.height());
        // The playing label's index is at most this one, so it already has its new frame and the
        // overlay can follow it.
        if (i == h + 1)
            updateLabel();
    }
    if (m_curSlipHeightInc < m_slipTotalDistance)
        scheduleSlipStep();
}

void MultilineLyric::stopSlipupTimer()
{
    if (m_slipTimer)
        platform::Clock::shared()->cancel(m_slipTimer);
    m_slipTimer = 0;
    m_lastLyricLable->setHidden(true);
    // Lets startSlipUpTimer run again; the labels stay where the slip left them.
    if (m_curSlipHeightInc > 0)
        m_curSlipHeightInc = 0;
}

bool MultilineLyric::gestureEvent(ui::GestureRecognizer* recognizer)
{
    const QPointF p = recognizer->locationInView(m_vlrView);
    switch (recognizer->state()) {
    case ui::GestureRecognizer::State::Began: gestureAt(kGestureBegan, p); return true;
    case ui::GestureRecognizer::State::Changed: gestureAt(kGestureChanged, p); return true;
    case ui::GestureRecognizer::State::Ended: gestureAt(kGestureEnded, p); return true;
    // Ending at the point where the drag began makes the distance 0, so dragLyricEnded does not
    // seek, yet it still hides the bubble.
    case ui::GestureRecognizer::State::Cancelled:
    case ui::GestureRecognizer::State::Failed:
        // An interrupted drag ends where it stands, so the engine announces positions again.
        if (m_isDragLyricBegin)
            gestureAt(kGestureEnded, m_dragBeginPoint);
        m_isDragLyricPrepair = false;
        return false;
    default: return false;
    }
}

void MultilineLyric::gestureAt(int state, const QPointF& p)
{
    if (state == kGestureBegan) {
        m_isDragLyricPrepair = true;
        m_dragMoveBeginPoint = p;
    } else if (state == kGestureChanged && m_isDragLyricPrepair) {
        m_isDragLyricPrepair = false;
        const int dx = std::abs(int(p.x() - m_dragMoveBeginPoint.x()));
        const int dy = std::abs(int(p.y() - m_dragMoveBeginPoint.y()));
        // The first move decides for the whole gesture: (2, 0) and (20, 12) start a lyric drag,
        // while (5, 4) does not and later moves are ignored.
        if (dx <= 3 || dy >= 10) {
            dragLyricBegan(p);
            m_isDragLyricBegin = true;
        } else {
            m_isDragLyricBegin = false;
        }
    } else if (state == kGestureChanged) {
        if (m_isDragLyricBegin)
            dragLyricMoved(p);
    } else if (state == kGestureEnded && m_isDragLyricBegin) {
        lyricAdjustFinished(p);
        klabelalpha();
    }
}

void MultilineLyric::dragLyricBegan(const QPointF& p)
{
    {
        // Held only for this check; onPlayProgress takes the same lock itself during the drag.
        std::lock_guard lock(vlrDataLock());
        if (m_model.isEmpty())
            return;
    }
    m_dragBeginPoint = p;
    m_dragPosY = p.y();
    m_dragPlayTick = m_dragBeginPlayTick = LyricEngineHooks::audioCurrentTime();
    m_lyricProgress->setProgress(int(m_dragPlayTick));
    m_lyricProgress->showLyricProgress(true);
    m_lyricProgress->setTimeLabelColor(m_vlrlabel->textColor());
    m_isMoved = false;
    m_isTouchBeganOnVlr = true;
    LyricEngineHooks::setNeedProgress(false);
}

void MultilineLyric::dragLyricMoved(const QPointF& p)
{
    // One row height is worth ten seconds, and moving up goes forward: half a row up adds 5 s.
    const double delta = ((p.y() - m_dragPosY) / m_rowHeight) * -10.0;
    const double t = m_dragPlayTick + delta;
    // A time before the start stores nothing, so the last accepted finger position and time remain
    // the base for the next move.
    if (t >= 0) {
        onPlayProgress(t);
        m_dragPosY = p.y();
        m_dragPlayTick = t;
        m_lyricProgress->setProgress(int(t));
    }
    m_isMoved = true;
}

void MultilineLyric::dragLyricEnded(const QPointF& p)
{
    // Counted from the start of the drag, not summed over its moves: begun at 30 s and lifted two
    // rows higher, it seeks to 50 s. A drag that never moved does not seek.
    const double delta = ((p.y() - m_dragBeginPoint.y()) / m_rowHeight) * -10.0;
    if (delta != 0 && m_isMoved && m_isTouchBeganOnVlr) {
        const double t = qMax(0.0, m_dragBeginPlayTick + delta);
        onPlayProgress(t);
        LyricEngineHooks::setAudioCurTime(t);
    }
    m_lyricProgress->showLyricProgress(false);
    LyricEngineHooks::setNeedProgress(true);
}

void MultilineLyric::lyricAdjustFinished(const QPointF& p)
{
    m_isDragLyricPrepair = false;
    dragLyricEnded(p);
    m_lyricProgress->showLyricProgress(false);
    // Cleared only now, since dragLyricEnded tests it before seeking.
    m_isTouchBeganOnVlr = false;
    m_isDragLyricBegin = false;
}

void MultilineLyric::startChangeFontSize()
{
    // The adjust timer is the main thread's: it is stopped there, with the font change.
    QPointer<MultilineLyric> self(this);
    platform::performOnMain([self] {
        if (self)
            self->changFontToMainThread();
    });
}

void MultilineLyric::changFontToMainThread()
{
    // Ends a shrink still under way, so that two chains of steps never run together.
    stopAdjustTimer();
    m_adjustMaxRowSize = m_lyricFontSelSize;
    scheduleFontStep();
}

void MultilineLyric::changFontSize()
{
    // From 37 the centre label is set to 36, 35 and so on down to 28; at 27 the chain ends by not
    // scheduling another step.
    --m_adjustMaxRowSize;
    if (m_adjustMaxRowSize < m_lyricFontNormalSize)
        return;
    m_vlrLabels[half()]->setFont(lyricFont(m_adjustMaxRowSize));
    scheduleFontStep();
}

void MultilineLyric::scheduleFontStep()
{
    m_adjustTimer = platform::Clock::shared()->schedule(kFontStepMs, this, [this] {
        m_adjustTimer = 0;
        changFontSize();
    });
}

void MultilineLyric::stopAdjustTimer()
{
    if (m_adjustTimer)
        platform::Clock::shared()->cancel(m_adjustTimer);
    m_adjustTimer = 0;
}

void MultilineLyric::setlyricRowCount(int count)
{
    const int made = int(m_vlrLabels.size()) - 1;
    if (count < 1 || count > made)
        qWarning("Lyric: %d row made asked for, the view has %d; kept within them", count, made);
    // The layout indexes the label numbered by this count, so it may not pass the last one made: 9
    // becomes 7 and 0 becomes 1. Row height and labels stay as initComponent made them.
    m_lyricShowRowCount = std::clamp(count, 1, made);
}
