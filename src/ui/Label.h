#pragma once

#include "ui/View.h"

#include <QFont>
#include <QList>

#include <utility>

#include <functional>

namespace ui {

// Text in one font and colour. One line (the default) is cut with "…" when too long; any other
// number of lines wraps (0: as many as fit). The line-break mode says how: wrapping at words or
// anywhere, and where the "…" goes when the text does not fit (for several lines, at the end of
// the last one). The text is centred vertically, as on the tablet. Labels take no touches unless
// user interaction is switched on.
class Label : public View {
    Q_OBJECT
public:
    // The tablet's values.
    enum class LineBreakMode {
        WordWrap = 0,
        CharacterWrap = 1,
        Clip = 2,
        TruncateHead = 3,
        TruncateTail = 4,
        TruncateMiddle = 5
    };

    explicit Label(const QRectF& frame = QRectF());

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    // Sets the face fontOfSize makes at size, or, when the text is wider than the label, at the
    // largest size down to minimum (a point at a time) at which it fits.
    void setFontFittingWidth(const std::function<QFont(qreal)>& fontOfSize, int size, int minimum);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor& color);
    QColor highlightedTextColor() const { return m_highlightedColor; }
    void setHighlightedTextColor(const QColor& color);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    // The text as drawn in a box of that width: cut to its lines, with the "…" where it goes.
    QString displayText(qreal width) const;
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color);
    QPointF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QPointF& offset);

    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    int textFlags() const;
    QString truncatedLines(qreal width) const;
    // displayText for a width, kept until the text or how it is laid out changes: working it out
    // shapes the whole text, and a row of a lyric is painted at every step of its highlight.
    const QString& shownText(qreal width) const;
    void forgetShown();
    // Draws shown as drawText does; of a long line only the stretch the painter's clip leaves on
    // show, so that a paint costs what is seen, not the whole line.
    void drawShown(QPainter* painter, const QRectF& rect, int flags, const QString& shown) const;
    // Where the stretches of a long line begin: (index, x from the line's start), every some
    // characters, found once for the line; none when it is to be drawn whole.
    void markStretches(const QString& shown, QPaintDevice* device) const;

    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    QColor m_highlightedColor;
    QColor m_shadowColor;
    QPointF m_shadowOffset = QPointF(0, -1);
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_lines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::TruncateTail;
    bool m_highlighted = false;
    mutable qreal m_shownWidth = -1;
    mutable QString m_shown;
    mutable QString m_markedText;
    mutable qreal m_markedAdvance = 0;
    mutable QList<std::pair<int, qreal>> m_marks;
};

} // namespace ui
