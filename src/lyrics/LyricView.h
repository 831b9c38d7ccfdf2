#pragma once

#include "lyrics/LyricViewRow.h"
#include "lyrics/LyricViewVlrAnalysisDelegate.h"
#include "ui/View.h"

#include <QColor>
#include <QFont>

#include <mutex>
#include <optional>

class LyricViewVlrAnalysis;

// Base of the older lyric views: a copy of the second parser's rows, the current row, the shown
// file's time offset and a tip for messages. Its owner hands it each play position; it turns
// them into calls of four hooks a subclass fills in. Nothing in the application creates one.
class LyricView : public ui::View, public LyricViewVlrAnalysisDelegate {
    Q_OBJECT
public:
    explicit LyricView(const QRectF& frame);
    ~LyricView() override;

    // A play position in seconds.
    virtual void ShowVlrOnTime(double seconds);
    void LyricViewVlrAnalysisFinish(LyricViewVlrAnalysis* analysis) override;
    void ClearVlr();
    void SetTipviewWithMessage(const QString& text);

    void adjustShowProgress(double change);
    void resetShowProgress();
    double ReadAdjustShowProgress() const;
    // The current row's text; null without a current row.
    QString NowVlrRowText() const;

    LyricViewVlrAnalysis* lyricSis() const { return m_lyricSis; }
    void setLyricSis(LyricViewVlrAnalysis* analysis);
    QString filePatch() const { return m_filePatch; }
    void setFilePatch(const QString& path) { m_filePatch = path; }
    ui::View* tipView() const { return m_tipView; }
    void setTipView(ui::View* view);
    QColor tipColor() const { return m_tipColor; }
    void setTipColor(const QColor& color);
    // The tip's font: the one set; else, while the tip is a label, the label's, which is kept
    // from then on; else none.
    std::optional<QFont> tipfont();
    // Kept, and given to the tip while it is a label.
    void setTipfont(const QFont& font);
    qreal tipFontSize() const { return m_tipFontSize; }
    // Kept; a tip font held takes the size (the tip label keeps its own until a font is set).
    void setTipFontSize(qreal size);
    int nowVlrIndex() const { return m_nowVlrIndex; }
    double lyricAdjustTime() const { return m_lyricAdjustTime; }
    const QList<LyricViewRow>& vlrRows() const { return m_vlrRows; }

protected:
    // The row walk for a tick in ms with the offset applied, then OnShowVlrOnTime.
    void showTick(double tick);
    virtual void OnChangeVlrLine(int) {}
    virtual void OnShowVlrOnTime(double) {}
    virtual void OnExplaSongWordFinish();
    virtual void OnClearVlr();

    QList<LyricViewRow> m_vlrRows;
    std::mutex m_vlrLock;
    ui::View* m_vlrView;
    int m_nowVlrIndex = -1;
    double m_lyricAdjustTime = 0;

private:
    ui::View* m_tipView = nullptr;
    QColor m_tipColor;
    std::optional<QFont> m_tipfont;
    qreal m_tipFontSize = 14;
    LyricViewVlrAnalysis* m_lyricSis = nullptr;
    QString m_filePatch;
};
