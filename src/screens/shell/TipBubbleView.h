#pragma once

#include "platform/Clock.h"
#include "ui/Label.h"

// A short tip: one line of white text on a dark rounded plate, at least 200 x 30 and wide
// enough for its text, that takes itself off the screen a while after its latest showing.
class TipBubbleView : public ui::Label {
    Q_OBJECT
public:
    TipBubbleView();
    ~TipBubbleView() override;

    // Shows the text over parent with its centre at the point, for the time given.
    void showIn(ui::View* parent, const QString& text, const QPointF& centre, qint64 forMs);
    // The settings menu's placing: centred across and 50 points above the middle, for 1.5 s.
    void showIn(ui::View* parent, const QString& text);
    void removeTip();

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    platform::Clock::TimerId m_removal = 0;
    std::shared_ptr<platform::Clock> m_clock;
};
