/*
 * Shows a window of lyric rows around the current one and lets a drag choose the play position.
 * The base view's tick reaches SetShowLine when the row changes, which makes, places and drops
 * cells, and then SetNowLineMask, which paints the sung part. While m_isOnPanEvent is set, play
 * positions are ignored and the dragged time drives the same row walk. Letting go seeks the
 * player, and a short delay later play positions count again.
 */
#include "lyrics/LyricViewMultiLine.h"

#include "foundation/MXCommonTools.h"
#include "foundation/UIColorColorEx.h"
#include "lyrics/LyricEngineHooks.h"
#include "lyrics/LyricViewCell.h"
#include "lyrics/UILyricProgressHD.h"
#include "platform/Clock.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PanGestureRecognizer.h"

#include <QPointer>

#include <cmath>
#include <limits>

namespace {

ui::Label* multiLineTimeLabel(const QRectF& frame, Qt::Alignment alignment)
{
    auto* label = new ui::Label(frame);
    label->setFont(ui::Font::boldSystemFont(9));
    label->setTextColor(Qt::blue);
    label->setShadowColor(Qt::transparent);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(alignment | Qt::AlignVCenter);
    // Starts invisible; SetTipTimeShow fades the labels in during a drag.
    label->setAlpha(0);
    return label;
}

// How steeply a move rises: |dy| / |dx| in whole points. Straight up or down is endlessly steep;
// no move at all is not steep.
double steepness(const QPointF& from, const QPointF& to)
{
    // Fractions are cut off first, so a sideways move of 0.9 counts as none. A move of 3 across
    // and 6 up gives 2.
    const int dx = std::abs(int(to.x() - from.x()));
    const int dy = std::abs(int(to.y() - from.y()));
    if (dx == 0)
        return dy > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return double(dy) / dx;
}

} // namespace

LyricViewMultiLine::LyricViewMultiLine(const QRectF& frame)
    : LyricView(frame)
    , m_normalLyricColor(UIColorColorEx::colorWithHexString(QStringLiteral("#cccccc")))
    , m_highlightLyricColor(UIColorColorEx::colorWithHexString(QStringLiteral("4ad7ff")))
{
    const qreal W = frame.width();
    const qreal H = frame.height();
    setClipsToBounds(true);
    QImage line = ui::Image::named(QStringLiteral("drag_lyric_bg.png"));
    if (line.isNull())
        line = UILyricProgressHD::defaultImage();
    m_imageTimeLine = new ui::ImageView(QRectF(0, H / 2 - line.height() / 2.0, W, line.height()));
    m_imageTimeLine->setImage(line);
    m_imageTimeLine->setAlpha(0);
    // The label is 21 high, so its lower edge lies on the middle line of the view.
    m_leftTime = multiLineTimeLabel(QRectF(0, H / 2 - 21, 70, 21), Qt::AlignLeft);
    m_leftTime->setAutoresizingMask(FlexibleRightMargin | FlexibleHeight);
    m_rightTime = multiLineTimeLabel(QRectF(W - 70, H / 2 - 21, 70, 21), Qt::AlignRight);
    m_rightTime->setAutoresizingMask(FlexibleLeftMargin | FlexibleHeight);
    for (ui::View* v : {static_cast<ui::View*>(m_imageTimeLine), static_cast<ui::View*>(m_leftTime),
                        static_cast<ui::View*>(m_rightTime)})
        addSubview(v);
    m_panEvent = new ui::PanGestureRecognizer(this);
    m_panEvent->addTarget([this] { SelectTimeEvent(); });
    m_vlrView->addGestureRecognizer(m_panEvent);
}

void LyricViewMultiLine::OnChangeVlrLine(int row)
{
    // A step to a neighbouring row glides; a jump, the first row and moves during a drag are
    // placed at once. m_nowVlrIndex is still the old row here, so 4 to 5 is animated and 4 to 9 is
    // not.
    SetShowLine(row, !m_isOnPanEvent && m_nowVlrIndex >= 0 && std::abs(m_nowVlrIndex - row) <= 1);
}

void LyricViewMultiLine::OnShowVlrOnTime(double tick) { SetNowLineMask(tick); }

void LyricViewMultiLine::OnExplaSongWordFinish()
{
    LyricView::OnExplaSongWordFinish();
    // m_nowVlrIndex is still -1, so row 0 is not taken for the current row and gets laid out
    // before the first tick.
    SetShowLine(0, false);
}

void LyricViewMultiLine::OnClearVlr()
{
    LyricView::OnClearVlr();
    // The cells are keyed by row number, so they must go with the old rows; otherwise a new lyric
    // would find cells that hold the old text.
    std::lock_guard lock(m_vlrLock);
    for (LyricViewCell* cell : std::as_const(m_diccells))
        delete cell;
    m_diccells.clear();
    m_nowVlrIndex = -1;
}

void LyricViewMultiLine::ShowVlrOnTime(double seconds)
{
    // Playback goes on during a drag, and its positions would pull the rows away from the dragged
    // time.
    if (m_isOnPanEvent)
        return;
    LyricView::ShowVlrOnTime(seconds);
    // Kept in ms without the file's offset, as the time a drag starts from.
    m_nowLyricTime = seconds * 1000;
}

// Goes to showTick directly, since ShowVlrOnTime turns positions away during a drag. The offset is
// in seconds and the dragged time in ms.
void LyricViewMultiLine::ShowVlrOnPanTime(double ms)
{
    const double tick = ms + m_lyricAdjustTime * 1000;
    showTick(tick);
    m_nowLyricTime = tick;
}

void LyricViewMultiLine::SetNowLineMask(double tick)
{
    // The index is -1 until a tick has picked a row.
    if (m_nowVlrIndex < 0 || m_nowVlrIndex >= m_vlrRows.size())
        return;
    if (LyricViewCell* cell = m_diccells.value(m_nowVlrIndex))
        cell->setMaskTime(std::trunc(tick - m_vlrRows[m_nowVlrIndex].start));
}

void LyricViewMultiLine::place(LyricViewCell* cell, const QRectF& frame, double seconds)
{
    if (seconds > 0)
        ui::Animation::animate(seconds, [cell, frame] { cell->setFrame(frame); });
    else
        cell->setFrame(frame);
}

void LyricViewMultiLine::setViewCenterPoint(ui::View* view, const QPointF& center, double seconds)
{
    if (seconds < 0.01)
        view->setCenter(center);
    else
        ui::Animation::animate(seconds, [view, center] { view->setCenter(center); });
}

// Returns the row's cell, making it at first need; null for a row outside the lyric. Later calls
// return the same cell until SetShowLine or OnClearVlr deletes it.
LyricViewCell* LyricViewMultiLine::getLyricCellWithIndex(int row)
{
    if (row < 0 || row >= m_vlrRows.size())
        return nullptr;
    if (LyricViewCell* cell = m_diccells.value(row))
        return cell;
    const qreal W = m_vlrView->width();
    auto* cell = new LyricViewCell(QRectF(0, m_vlrView->height(), W, 16));
    if (!m_normalLyricFont) {
        m_normalLyricFont = cell->font();
        m_nowLineLyricFont = cell->font();
    }
    cell->setText(m_vlrRows[row].text);
    cell->setRowWords(m_vlrRows[row].words);
    cell->setAutoresizingMask(FlexibleWidth | FlexibleLeftMargin | FlexibleRightMargin);
    m_diccells.insert(row, cell);
    m_vlrView->addSubview(cell);
    cell->setVlrIndex(row);
    cell->setLyricColor(m_normalLyricColor);
    cell->setLyricHighlightColor(m_highlightLyricColor);
    cell->setFont(*m_normalLyricFont);
    // The height depends on the font set just above, and the alignment call below centres the
    // labels in this frame, so the three steps keep this order.
    cell->setFrame(0, m_vlrView->height(), W, cell->lineHeight());
    cell->setTextAlignment(1);
    // Alpha 0 marks a cell as not shown yet; SetShowLine tests for it to choose where the cell
    // slides in from.
    cell->setAlpha(0);
    return cell;
}

// Lays out the window around row i. It leaves m_nowVlrIndex alone: that still names the previous
// row here, and showTick moves it on after the hook returns.
void LyricViewMultiLine::SetShowLine(int i, bool animated)
{
    if (i < 0 || i >= m_vlrRows.size() || i == m_nowVlrIndex)
        return;
    const double t = animated ? kMoveSeconds : 0;
    {
        std::lock_guard lock(m_vlrLock);
        // Whole rows on each side of the current one: a lyricLineNumbers of 5 gives 2.
        const int half = lyricLineNumbers / 2;
        const qreal mid = height() / 2;
        const qreal W = m_vlrView->width();
        if (LyricViewCell* previous = m_nowVlrIndex >= 0 ? getLyricCellWithIndex(m_nowVlrIndex) : nullptr) {
            // The font comes before the placing because lineHeight follows from it.
            previous->setFont(*m_normalLyricFont);
            previous->setLyricColor(m_normalLyricColor);
            previous->setMaskValue(0, 0);
            place(previous, QRectF(0, previous->frame().y(), W, previous->lineHeight()), t);
        }
        LyricViewCell* now = getLyricCellWithIndex(i);
        now->setFont(*m_nowLineLyricFont);
        now->setLyricColor(m_nowLineLyricColor);
        now->setLyricHighlightColor(m_highlightLyricColor);
        const qreal h = now->lineHeight();
        place(now, QRectF(0, (height() - h) / 2, W, h), t);
        for (int j = qMax(0, i - half); j < i; ++j) {
            LyricViewCell* cell = getLyricCellWithIndex(j);
            // An invisible cell is first put just above the view, so that an animated move brings
            // it in over the top edge.
            if (cell->alpha() == 0)
                cell->setFrame(0, -cell->height(), W, 16);
            const qreal lh = cell->lineHeight();
            // Stacks upwards from the current row's top edge. With mid 100, h 20, lh 16 and a gap
            // of 4, the row one above lies at 70 and ends at 86, the next lies at 50.
            place(cell, QRectF(0, mid - h / 2 - (lh + lyricSeparate) * (i - j), cell->width(), lh), t);
        }
        for (int k = i + 1; k <= i + half && k < m_vlrRows.size(); ++k) {
            LyricViewCell* cell = getLyricCellWithIndex(k);
            // Rows below come in from the bottom edge in the same way.
            if (cell->alpha() == 0)
                cell->setFrame(0, height(), W, 16);
            const qreal lh = cell->lineHeight();
            // Stacks downwards from the current row's bottom edge: with the same numbers the next
            // row lies at 114 and the one after at 134.
            place(cell, QRectF(0, mid + h / 2 + lyricSeparate + (lh + lyricSeparate) * (k - i - 1), cell->width(), lh), t);
        }
        // The step to the next cell is made inside the loop, because erase hands back the
        // following iterator.
        for (auto it = m_diccells.begin(); it != m_diccells.end();) {
            const int n = it.key();
            LyricViewCell* cell = it.value();
            if (n >= i - half && n <= i + half) {
                ++it;
                continue;
            }
            // A row below the window is measured from the current row's top edge, one above from
            // its bottom edge.
            const qreal ch = cell->height();
            const qreal y = n > i + half ? mid - h / 2 - (ch + lyricSeparate) * (i - n)
                                         : mid + h / 2 + lyricSeparate + (ch + lyricSeparate) * (n - i - 1);
            place(cell, QRectF(QPointF(cell->frame().x(), y), cell->size()), t);
            if (t > 0)
                ui::Animation::animate(t, [cell] { cell->setAlpha(0); });
            else
                cell->setAlpha(0);
            // The row just outside the window stays, faded out, so the one pushed out by a single
            // step is kept. With half 2 and i 10, rows 8 to 12 show, 7 and 13 are kept, and 6 and
            // 14 are deleted. During a drag no cell is deleted here.
            if ((n < i - half - 1 || n > i + half + 1) && !m_isOnPanEvent) {
                delete cell;
                it = m_diccells.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Must follow the loops above, which read alpha 0 as not shown yet.
    ChangeVlrAlpha(i, t);
}

// Fades the window's rows by their distance from row i; rows nearer than startAlphaLine stay
// opaque. With half 4, startAlphaLine 1, startAlpha 0.8 and endAlpha 0.2, a row 1 away gets 0.8, 2
// away 0.6 and 4 away 0.2.
void LyricViewMultiLine::ChangeVlrAlpha(int i, double t)
{
    const int half = lyricLineNumbers / 2;
    for (int j = i - half; j <= i + half; ++j) {
        // Near the start of the lyric the window reaches before row 0; those numbers are passed
        // over, while one past the last row ends the loop.
        if (j < 0)
            continue;
        if (j >= m_vlrRows.size())
            break;
        const int dist = std::abs(j - i) - startAlphaLine;
        // A window too small to fade over takes the end alpha.
        const int span = half - startAlphaLine;
        const qreal alpha = dist < 0 ? 1.0
            : span <= 0              ? endAlpha
                                     : startAlpha - (startAlpha - endAlpha) * dist / span;
        LyricViewCell* cell = getLyricCellWithIndex(j);
        if (t > 0)
            ui::Animation::animate(t, [cell, alpha] { cell->setAlpha(alpha); });
        else
            cell->setAlpha(alpha);
    }
}

void LyricViewMultiLine::SelectTimeEvent()
{
    // The movement since the pan began, not a place in the view.
    const QPointF p = m_panEvent->translationInView(this);
    switch (m_panEvent->state()) {
    case ui::GestureRecognizer::State::Began:
        // Only a drag that rises more than 1.7 points per point sideways moves the lyric.
        m_panJudged = steepness(QPointF(), p) > 1.7;
        // The decision made here holds for the whole pan: a drag of 3 across and 6 up is followed,
        // one of 3 across and 5 up is ignored until the next one begins.
        if (m_panJudged)
            SelectTimeNewPoint(p, 1);
        break;
    case ui::GestureRecognizer::State::Changed:
        if (m_panJudged)
            SelectTimeNewPoint(p, 2);
        break;
    case ui::GestureRecognizer::State::Ended:
    case ui::GestureRecognizer::State::Cancelled:
    case ui::GestureRecognizer::State::Failed:
        if (m_panJudged)
            SelectTimeNewPoint(p, 3);
        m_panJudged = false;
        break;
    default: break;
    }
}

// Carries a drag through its steps: state 1 starts it, 2 moves it, 3 to 5 end it. Callers may pass
// translations or locations, since p counts just by its difference from the last point; one drag
// must keep to one kind.
void LyricViewMultiLine::SelectTimeNewPoint(const QPointF& p, int state)
{
    if (state == 1) {
        m_panLyricTime = m_nowLyricTime;
        m_isOnPanEvent = true;
        m_panUpPoint = p;
        SetTipTimeShow(true, 0.3);
    } else if (state == 2) {
        // Moving up makes y smaller and so moves the time forward: 10 points up add 10 times
        // kMsPerPoint. The difference is from the last point, which is renewed below.
        m_panLyricTime -= (p.y() - m_panUpPoint.y()) * kMsPerPoint;
        const double duration = LyricEngineHooks::currentSongDuration();
        if (m_panLyricTime < 0)
            m_panLyricTime = 0;
        // A drag past the end lands one second before it: in a song of 200 s, 205000 becomes
        // 199000. A song shorter than a second gives 0.
        if (m_panLyricTime > duration * 1000)
            m_panLyricTime = qMax(0.0, (duration - 1) * 1000);
        // Moves the rows alone; the player is not told until the drag ends.
        ShowVlrOnPanTime(m_panLyricTime);
        m_panUpPoint = p;
        const QString text = MXCommonTools::timeFormatString(int(m_panLyricTime / 1000));
        m_leftTime->setText(text);
        m_rightTime->setText(text);
    } else if (state >= 3 && state <= 5) {
        LyricEngineHooks::setAudioCurTime(m_panLyricTime / 1000);
        // The view may be destroyed before the delay is over; the pointer is null then and the
        // call is skipped.
        QPointer<LyricViewMultiLine> self(this);
        // m_isOnPanEvent stays set for these 200 ms, so play positions that arrive right after the
        // seek are still ignored.
        platform::Clock::shared()->schedule(200, this, [self] {
            if (self)
                self->PanEventClear();
        });
        SetTipTimeShow(false, 0.3);
    }
}

void LyricViewMultiLine::SetPanGestEnable(bool enable) { m_panEvent->setEnabled(enable); }

bool LyricViewMultiLine::gestureEvent(ui::GestureRecognizer* recognizer)
{
    return gestureAt(recognizer->state(), recognizer->locationInView(this));
}

// Follows a drag from a recognizer handed in by a caller and returns whether the view takes the
// gesture. It shares SelectTimeNewPoint with the view's own pan, but works with locations.
bool LyricViewMultiLine::gestureAt(ui::GestureRecognizer::State state, const QPointF& p)
{
    using State = ui::GestureRecognizer::State;
    if (m_vlrView->alpha() < 0.01)
        return false; // no rows shown
    switch (state) {
    case State::Began:
        // The direction is not known yet, so this step notes the point and leaves the decision to
        // the first move.
        m_panUpPoint = p;
        if (!bounds().contains(p))
            return false;
        m_isDragLyricPrepair = true;
        return true;
    case State::Changed:
        if (m_isDragLyricPrepair) {
            m_isDragLyricPrepair = false;
            // A slope of 45 degrees is enough here: 4 across and 4 down gives 1 and is taken.
            m_isDragLyricBegin = steepness(m_panUpPoint, p) >= 1;
            if (m_isDragLyricBegin)
                SelectTimeNewPoint(p, 1);
            return m_isDragLyricBegin;
        }
        if (m_isDragLyricBegin)
            SelectTimeNewPoint(p, 2);
        return m_isDragLyricBegin;
    case State::Ended:
    case State::Cancelled:
    case State::Failed:
        // A gesture that was not taken ends without a seek.
        if (!m_isDragLyricBegin)
            return false;
        SelectTimeNewPoint(p, state == State::Ended ? 3 : state == State::Cancelled ? 4 : 5);
        m_isDragLyricBegin = false;
        return true;
    default: return false;
    }
}

// Like the setters below, restyles the cells that exist and keeps the value for the next layout or
// new cell.
void LyricViewMultiLine::setNowLineLyricColor(const QColor& color)
{
    forRowViews(Rows::Current, [&](LyricViewCell* cell) { cell->setLyricColor(color); });
    m_nowLineLyricColor = color;
}

void LyricViewMultiLine::setNormalLyricColor(const QColor& color)
{
    forRowViews(Rows::Others, [&](LyricViewCell* cell) { cell->setLyricColor(color); });
    m_normalLyricColor = color;
}

void LyricViewMultiLine::setHighlightLyricColor(const QColor& color)
{
    forRowViews(Rows::All, [&](LyricViewCell* cell) { cell->setLyricHighlightColor(color); });
    m_highlightLyricColor = color;
}

// Resizes the labels inside the cells; the cells' own frames follow at the next SetShowLine.
void LyricViewMultiLine::setNormalLyricFont(const QFont& font)
{
    forRowViews(Rows::Others, [&](LyricViewCell* cell) { cell->setFont(font); });
    m_normalLyricFont = font;
}

void LyricViewMultiLine::setNowLineLyricFont(const QFont& font)
{
    forRowViews(Rows::Current, [&](LyricViewCell* cell) { cell->setFont(font); });
    m_nowLineLyricFont = font;
}

// Runs apply with m_vlrLock held, so apply must not take that lock again.
void LyricViewMultiLine::forRowViews(Rows rows, const std::function<void(LyricViewCell*)>& apply)
{
    std::lock_guard lock(m_vlrLock);
    for (auto it = m_diccells.cbegin(); it != m_diccells.cend(); ++it) {
        const bool current = it.key() == m_nowVlrIndex;
        // For Current the comparison is true on the current row, for Others on the rest. While
        // m_nowVlrIndex is -1, each cell counts as one of the others.
        if (rows == Rows::All || current == (rows == Rows::Current))
            apply(it.value());
    }
}

// Ends the drag, after which ShowVlrOnTime accepts play positions again.
void LyricViewMultiLine::PanEventClear()
{
    m_panLyricTime = 0;
    m_isOnPanEvent = false;
    m_panUpPoint = QPointF();
}

void LyricViewMultiLine::SetTipTimeShow(bool shown, double seconds)
{
    ui::Animation::animate(seconds, [this, shown] {
        for (ui::View* v : {static_cast<ui::View*>(m_leftTime), static_cast<ui::View*>(m_rightTime),
                            static_cast<ui::View*>(m_imageTimeLine)})
            v->setAlpha(shown ? 1 : 0);
    });
}
