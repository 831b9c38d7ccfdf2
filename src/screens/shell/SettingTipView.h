#pragma once

#include "platform/Clock.h"
#include "ui/Label.h"

// The settings menu's tip bubble: one line of white text on a dark rounded plate, 200 x 30,
// shown for 1.5 s from its latest showing.
class SettingTipView : public ui::Label {
    Q_OBJECT
public:
    SettingTipView();
    ~SettingTipView() override;

    // Shows the text over parent, centred across and 50 points above the middle.
    void showIn(ui::View* parent, const QString& text);
    void removeTip();

protected:
    void draw(QPainter* painter, const QRectF& rect) override;

private:
    platform::Clock::TimerId m_removal = 0;
    std::shared_ptr<platform::Clock> m_clock;
};
