#pragma once

#include "lyrics/LyricView.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QPointF>

#include <optional>

namespace ui {
class ImageView;
class Label;
class PanGestureRecognizer;
} // namespace ui
class LyricViewCell;

// The older scrolling lyric view: a window of rows around the current one, one cell per row,
// the current row centred in its own font and colour and sung word by word, the others fading
// with their distance; a vertical drag moves through the lyric at 250 ms per point and seeks the
// engine when the finger lifts. Nothing in the application creates one.
class LyricViewMultiLine : public LyricView {
    Q_OBJECT
public:
    static constexpr double kMoveSeconds = 0.4;
    static constexpr double kMsPerPoint = 250;

    explicit LyricViewMultiLine(const QRectF& frame);

    void ShowVlrOnTime(double seconds) override;
    void ShowVlrOnPanTime(double ms);
    void SetNowLineMask(double tick);
    void SetShowLine(int row, bool animated);
    void ChangeVlrAlpha(int row, double seconds);
    // Moves the view's centre: at once for a time below 0.01 s, else animated over it.
    static void setViewCenterPoint(ui::View* view, const QPointF& center, double seconds);
    LyricViewCell* getLyricCellWithIndex(int row);
    // The drag by state: 1 began, 2 changed, 3 to 5 ended; p is the finger's translation.
    void SelectTimeNewPoint(const QPointF& p, int state);
    void PanEventClear();
    bool isOnPanEvent() const { return m_isOnPanEvent; }
    double panLyricTime() const { return m_panLyricTime; }
    ui::Label* leftTime() const { return m_leftTime; }
    const QMap<int, LyricViewCell*>& cells() const { return m_diccells; }

    QColor nowLineLyricColor = Qt::white;
    QColor normalLyricColor;
    QColor highlightLyricColor;
    std::optional<QFont> normalLyricFont;
    std::optional<QFont> nowLineLyricFont;
    qreal lyricSeparate = 5.0;
    int lyricLineNumbers = 7;
    int startAlphaLine = 1;
    qreal startAlpha = 0.9;
    qreal endAlpha = 0.3;

protected:
    void OnChangeVlrLine(int row) override;
    void OnShowVlrOnTime(double tick) override;
    void OnExplaSongWordFinish() override;
    void OnClearVlr() override;

private:
    void SetTipTimeShow(bool shown, double seconds);
    void SelectTimeEvent();
    void place(LyricViewCell* cell, const QRectF& frame, double seconds);

    QMap<int, LyricViewCell*> m_diccells;
    double m_nowLyricTime = 0;
    double m_panLyricTime = 0;
    QPointF m_panUpPoint;
    bool m_isOnPanEvent = false;
    bool m_panJudged = false;
    ui::PanGestureRecognizer* m_panEvent;
    ui::Label* m_leftTime;
    ui::Label* m_rightTime;
    ui::ImageView* m_imageTimeLine;
};
