#pragma once

#include "lyrics/LyricControl.h"
#include "platform/Clock.h"

#include <QList>
#include <QPointF>

#include <memory>

namespace ui {
class GestureRecognizer;
class Label;
class PanGestureRecognizer;
} // namespace ui
class UILyricProgressHD;

// The scrolling lyric view: seven row slots with the sung row in the middle, larger, painted in
// the sung colour through a mask; at a new row all rows glide up one slot in 80 steps of 5 ms
// (the new row growing on the way from the fifth row on); rows fade with their distance from the
// sung one. Dragging the rows chooses a play position (one row height is 10 s) shown in a time
// bubble, and the release seeks the engine there. Follows the position only while the lyric kind
// is MultiLine.
class MultilineLyric : public LyricControl {
    Q_OBJECT
public:
    static constexpr int kSlipTimes = 80;
    static constexpr int kSlipStepMs = 5;
    static constexpr int kFontStepMs = 15;

    explicit MultilineLyric(const QRectF& frame);
    ~MultilineLyric() override;

    void setLyric(const QString& fileName) override;
    void clearVlrData() override;
    void onPlayProgress(double seconds) override;

    // The pan handling; true when it handled the event.
    bool gestureEvent(ui::GestureRecognizer* recognizer);
    // The same steps for a touch location in the row area, by state.
    void gestureAt(int state, const QPointF& p);

    int lyricShowCount() const { return m_lyricShowRowCount; }
    ui::Label* kLabel(int i) const;
    ui::Label* curPlayLabel() const { return kLabel(curPlayLabelIndex()); }
    int curPlayLabelIndex() const;
    ui::View* vlrView() const { return m_vlrView; }
    ui::View* singleVlrView() const { return m_singleVlrView; }
    ui::Label* vlrlabel() const { return m_vlrlabel; }
    UILyricProgressHD* lyricProgress() const { return m_lyricProgress.get(); }
    QString lyricBackContent() const { return m_lyricBackContent; }
    bool isGliding() const { return m_slipTimer != 0; }
    qreal rowHeight() const { return m_rowHeight; }
    bool isDragLyricBegin() const { return m_isDragLyricBegin; }
    double dragPlayTick() const { return m_dragPlayTick; }

    static int lyricRowCountByFontSize(int size);
    static double alphabyte(int n);

    // Shrinks the middle row's font from the large size to the normal one, a point every 15 ms,
    // on the main thread whatever thread asks.
    void startChangeFontSize();
    bool isChangingFontSize() const { return m_adjustTimer != 0; }
    // The number of row slots the rows are laid out in. The labels are made once for seven
    // slots, so a count is kept within them.
    void setlyricRowCount(int count);

private:
    void initComponent(const QRectF& frame);
    void clearVlrUI();
    int half() const { return m_lyricShowRowCount / 2; }
    bool drawBackLyricContentAhead(double tick);
    void showLyricAhead();
    void drawBackLyricContent(double tick, bool changed);
    void resetLabelContent();
    void clearAllbackLyric();
    void resetKLabelsArea();
    void resetKLabelsAreaAhead();
    void setCurrentVlrViewZero();
    void klabelalpha();
    void updateLabel();
    void startSlipUpTimer();
    void scheduleSlipStep();
    void slipKLabelsArea();
    void stopSlipupTimer();
    void changFontToMainThread();
    void changFontSize();
    void scheduleFontStep();
    void stopAdjustTimer();
    qreal labelWidthFor(const ui::Label* label) const;

    void dragLyricBegan(const QPointF& p);
    void dragLyricMoved(const QPointF& p);
    void dragLyricEnded(const QPointF& p);
    void lyricAdjustFinished(const QPointF& p);

    ui::View* m_vlrView = nullptr;
    QList<ui::Label*> m_vlrLabels;
    ui::Label* m_lastLyricLable = nullptr;
    ui::View* m_singleVlrView = nullptr;
    ui::Label* m_vlrlabel = nullptr;
    ui::PanGestureRecognizer* m_pan = nullptr;
    std::unique_ptr<UILyricProgressHD> m_lyricProgress;
    qreal m_rowHeight = 0;
    qreal m_slipTotalDistance = 0;
    qreal m_slipDistance = 0;
    qreal m_fontChangeBigSize = 0;

    ui::Label* m_curPlayingLabel = nullptr;
    QString m_lyricBackContent;
    QString m_vlrContent;
    platform::Clock::TimerId m_slipTimer = 0;
    platform::Clock::TimerId m_adjustTimer = 0;
    int m_adjustMaxRowSize = 0;
    qreal m_curSlipHeightInc = 0;
    qreal m_curPlayRowSize = 0;

    bool m_isDragLyricPrepair = false;
    bool m_isDragLyricBegin = false;
    QPointF m_dragMoveBeginPoint;
    QPointF m_dragBeginPoint;
    qreal m_dragPosY = 0;
    double m_dragBeginPlayTick = 0;
    double m_dragPlayTick = 0;
    bool m_isMoved = false;
    bool m_isTouchBeganOnVlr = false;
};
