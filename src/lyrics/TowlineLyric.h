#pragma once

#include "lyrics/LyricControl.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The two-line karaoke view: even rows on the upper line (left-aligned), odd rows on the lower
// line (right-aligned); the sung part of the current row is painted in the sung colour through a
// mask that grows word by word, and a row wider than the view scrolls left while it is sung.
// Follows the position only while the lyric kind is TwoLine.
class TowlineLyric : public LyricControl {
    Q_OBJECT
public:
    // Left margin of the rows.
    static constexpr qreal SINGLE_VLR_LEFT_DIST = 0;

    explicit TowlineLyric(const QRectF& frame);

    void setLyric(const QString& fileName) override;
    void onPlayProgress(double seconds) override;

    ui::Label* oneVlrBackLabel() const { return m_oneVlrBackLabel; }
    ui::Label* twoVlrBackLabel() const { return m_twoVlrBackLabel; }
    ui::Label* oneVlrFrontLabel() const { return m_oneVlrFrontLabel; }
    ui::Label* twoVlrFrontLabel() const { return m_twoVlrFrontLabel; }
    ui::View* oneVlrMaskView() const { return m_oneVlrMaskView; }
    ui::View* twoVlrMaskView() const { return m_twoVlrMaskView; }
    ui::View* oneVlrView() const { return m_oneVlrView; }
    QString singleLyricContent() const { return m_singleLyricContent; }
    QString vlrContent() const { return m_vlrContent; }

private:
    void initComponent(const QRectF& frame);
    void clearVlrUI();
    void drawSingleBackLyricContent(double tick, bool isNextRow);
    void drawSingleBackLyricContentAhead(double tick, bool isNextRow, int rowCountToDraw);
    void showSingleLyricAhead();
    void resetSingleLabelContent();
    void resetSingleLabelArea();
    void setOneVlrViewZero();
    void drawSinglevlrFront();
    void drawSingleFrontLabel();
    void drawSecondSingleFrontLabel();
    // A line's frames and measures when its sung part is painted: back label B, sung label F,
    // row area width V, margin L, text width S, sung width cur, lead of the text, hold point T.
    struct LineGeometry {
        QRectF B, F;
        qreal V = 0, L = 0, S = 0, cur = 0, lead = 0, T = 0;
    };
    LineGeometry measureLine(ui::Label* backLabel, ui::Label* frontLabel) const;
    // The width of the row area less the margin.
    qreal lineWidth() const;

    ui::ImageView* m_oneVlrBackView = nullptr;
    ui::View* m_oneVlrView = nullptr;
    ui::Label* m_oneVlrBackLabel = nullptr;
    ui::Label* m_twoVlrBackLabel = nullptr;
    ui::View* m_oneVlrMaskView = nullptr;
    ui::Label* m_oneVlrFrontLabel = nullptr;
    ui::View* m_twoVlrMaskView = nullptr;
    ui::Label* m_twoVlrFrontLabel = nullptr;
    QString m_singleLyricContent;
    QString m_vlrContent;
};
