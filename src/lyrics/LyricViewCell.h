#pragma once

#include "lyrics/LyricViewRow.h"
#include "ui/View.h"

#include <QColor>
#include <QFont>

namespace ui {
class Label;
}

// One row of the older lyric views: the text, its sung part painted over in the highlight colour
// through a mask, word by word; a row wider than the cell pages left by two thirds of the cell.
class LyricViewCell : public ui::View {
    Q_OBJECT
public:
    explicit LyricViewCell(const QRectF& frame);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    void setFontSize(qreal size);
    int textAlignment() const { return m_textAlignment; }
    // 0 left, 1 centre, 2 right.
    void setTextAlignment(int alignment);
    QColor lyricColor() const;
    void setLyricColor(const QColor& color);
    QColor lyricHighlightColor() const;
    void setLyricHighlightColor(const QColor& color);
    float maskValue() const { return m_maskValue; }
    void setMaskValue(float value) { setMaskValue(value, 0.2f); }
    void setMaskValue(float value, float seconds);
    float maskMaxValue() const { return m_maskMaxValue; }
    void setMaskMaxValue(float value) { m_maskMaxValue = value; }
    // The sung part for a time in ms since the row's start.
    void setMaskTime(double sinceRowStart);
    void CheckVlrPoint(float seconds);
    void ReviewLyric();
    int vlrIndex() const { return m_vlrIndex; }
    void setVlrIndex(int index) { m_vlrIndex = index; }
    const QList<LyricViewRow::Word>& rowWords() const { return m_rowWords; }
    void setRowWords(const QList<LyricViewRow::Word>& words) { m_rowWords = words; }

    ui::Label* lyricLabel() const { return m_lyricLabel; }
    ui::View* highlightMask() const { return m_highlightMask; }
    qreal lineHeight() const;

private:
    QString m_text;
    QFont m_font;
    int m_textAlignment = 1;
    float m_maskValue = 0;
    float m_maskMaxValue = 1.0f;
    int m_vlrIndex = 0;
    int m_vlrOnPage = -1;
    QList<LyricViewRow::Word> m_rowWords;
    ui::Label* m_lyricLabel;
    ui::Label* m_highlightLabel;
    ui::View* m_highlightMask;
};
