#pragma once

#include "ui/View.h"

// A spinner of twelve spokes that turns while animating and hides itself when stopped. The white
// style is for dark grounds, the grey style for light ones; a new one is 20 x 20 and stopped.
class ActivityIndicatorView : public ui::View {
    Q_OBJECT
public:
    enum class Style { White, Gray };

    explicit ActivityIndicatorView(Style style = Style::White);
    ~ActivityIndicatorView() override;

    Style style() const { return m_style; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_frameId != 0; }
    // The spoke drawn brightest now, 0 to 11.
    int phase() const { return m_phase; }

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    Style m_style;
    quint64 m_frameId = 0;
    int m_phase = 0;
};
