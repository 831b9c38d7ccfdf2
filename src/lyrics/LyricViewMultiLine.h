#pragma once

#include "lyrics/LyricView.h"
#include "ui/GestureRecognizer.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QPointF>

#include <functional>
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
    // Turns the view's own drag over the rows on or off.
    void SetPanGestEnable(bool enable);
    // A drag handler for a recognizer of the owner's own, from the finger's location: it starts
    // inside the view, turns into a lyric drag when its first move rises at least as much as it
    // goes sideways, then moves the lyric and seeks as the view's own drag does. True when the
    // event was taken.
    bool gestureEvent(ui::GestureRecognizer* recognizer);
    // The same for a state and a location in this view.
    bool gestureAt(ui::GestureRecognizer::State state, const QPointF& p);
    bool isOnPanEvent() const { return m_isOnPanEvent; }
    double panLyricTime() const { return m_panLyricTime; }
    ui::Label* leftTime() const { return m_leftTime; }
    const QMap<int, LyricViewCell*>& cells() const { return m_diccells; }

    // The rows' appearance; a change reaches the row views there are at once (without laying
    // them out again): the current row's, the others', or all of them for the sung colour.
    QColor nowLineLyricColor() const { return m_nowLineLyricColor; }
    void setNowLineLyricColor(const QColor& color);
    QColor normalLyricColor() const { return m_normalLyricColor; }
    void setNormalLyricColor(const QColor& color);
    QColor highlightLyricColor() const { return m_highlightLyricColor; }
    void setHighlightLyricColor(const QColor& color);
    // None until set or until the first row view is made, whose font both then take.
    std::optional<QFont> normalLyricFont() const { return m_normalLyricFont; }
    void setNormalLyricFont(const QFont& font);
    std::optional<QFont> nowLineLyricFont() const { return m_nowLineLyricFont; }
    void setNowLineLyricFont(const QFont& font);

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
    enum class Rows { Current, Others, All };
    // Runs apply on those of the row views there are, under the rows' lock.
    void forRowViews(Rows rows, const std::function<void(LyricViewCell*)>& apply);

    QColor m_nowLineLyricColor = Qt::white;
    QColor m_normalLyricColor;
    QColor m_highlightLyricColor;
    std::optional<QFont> m_normalLyricFont;
    std::optional<QFont> m_nowLineLyricFont;
    QMap<int, LyricViewCell*> m_diccells;
    double m_nowLyricTime = 0;
    double m_panLyricTime = 0;
    QPointF m_panUpPoint;
    bool m_isOnPanEvent = false;
    bool m_panJudged = false;
    bool m_isDragLyricPrepair = false;
    bool m_isDragLyricBegin = false;
    ui::PanGestureRecognizer* m_panEvent;
    ui::Label* m_leftTime;
    ui::Label* m_rightTime;
    ui::ImageView* m_imageTimeLine;
};
