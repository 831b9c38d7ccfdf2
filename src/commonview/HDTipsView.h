#pragma once

#include "ui/View.h"

namespace ui {
class Label;
}
class ActivityIndicatorView;

// The small translucent tip box: a one-line text, with a spinner before it in the indicator
// type. It sizes itself around the text (no wrapping, no maximum width) and keeps its centre
// whenever the text or the type changes.
class HDTipsView : public ui::View {
    Q_OBJECT
public:
    enum Type { Normal = 0, Indicator = 1 };

    explicit HDTipsView(const QRectF& frame);

    // What every caller uses: the text, then the type.
    void setTipContent(const QString& content, int type);
    // Keeps the text; the label keeps its width until the next setTipType.
    void setTipContent(const QString& content);
    void setTipType(int type);

    QString tipContent() const { return m_tipContent; }
    int tipType() const { return m_tipType; }
    ui::Label* contentLayer() const { return m_contentLayer; }
    ActivityIndicatorView* indicator() const { return m_indicator; }

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    void layoutNormal();
    void layoutIndicator();
    void adjustFrame();
    qreal textWidth() const;

    ActivityIndicatorView* m_indicator = nullptr;
    ui::Label* m_contentLayer = nullptr;
    QString m_tipContent;
    int m_tipType = Normal;
};
