#pragma once

#include "platform/Clock.h"
#include "screens/shell/MubixHDViewController.h"

#include <functional>

class MXRounderView;
namespace ui {
class Button;
class Label;
class View;
struct Touch;
}

// The sleep timer panel: a dial on which a finger sliding round the ring sets the sleep length
// (one turn is 3600 s, two turns at most, whole minutes), the countdown, a start/pause button
// and a close button. It drives the process-wide sleep timer and ticks every second while it
// runs. The panel is built when created and shows the timer's state of that moment.
class MXSleepTimerController : public MubixHDViewController {
    Q_OBJECT
public:
    MXSleepTimerController();
    ~MXSleepTimerController() override;

    // Called by the close button; the panel does not close itself.
    void setCloseHandler(std::function<void(MXSleepTimerController*)> handler) { m_onClose = std::move(handler); }

    MXRounderView* rounderView() const { return m_rounderView; }
    ui::Label* timeLabel() const { return m_timeLabel; }
    ui::Button* startOrPauseButton() const { return m_startOrPauseButton; }
    ui::View* backgroundView() const { return m_backgroundView; }
    ui::View* tipLayer() const { return m_tipBackgound; }
    bool isButtonStart() const { return m_isBtnStartFun; }
    bool isTicking() const { return m_tickTockTimer != 0; }

    void startOrPauseCountDown();
    void tickTock();
    void setTimeLabelCountDownTime(double seconds);
    void slideRoundTimer(float angle);
    bool isTouchBeganFine(const QPointF& dialPoint) const;
    // Clockwise from 12 o'clock, 0 up to 2 pi, of a point in the dial's coordinates.
    float angleOfPoint(const QPointF& dialPoint) const;

protected:
    void viewDidLoad() override;

private:
    void setstartPauseBtnIsStart(bool start);
    void startTick();
    void stopTick();
    void dialTouch(const ui::Touch& touch);
    void applyTotal(float total, float angle);
    void showCourseTip();
    void removeTip();

    ui::View* m_backgroundView = nullptr;
    MXRounderView* m_rounderView = nullptr;
    ui::Label* m_timeLabel = nullptr;
    ui::Button* m_startOrPauseButton = nullptr;
    ui::View* m_tipBackgound = nullptr;
    bool m_isBtnStartFun = true;
    bool m_fineTouch = false;
    float m_lastAngle = 0;
    int m_roundCount = 0;
    platform::Clock::TimerId m_tickTockTimer = 0;
    std::shared_ptr<platform::Clock> m_clock;
    std::function<void(MXSleepTimerController*)> m_onClose;
};
