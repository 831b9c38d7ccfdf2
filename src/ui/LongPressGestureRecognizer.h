#pragma once

#include "ui/GestureRecognizer.h"

#include "platform/Clock.h"

namespace ui {

// A finger held still (within 10 points) for minimumPressDuration seconds of the platform clock;
// then every move is a change and lifting the finger ends it.
class LongPressGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return m_minimumSeconds; }
    void setMinimumPressDuration(double seconds) { m_minimumSeconds = seconds; }

    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    void reset() override;

private:
    void stopTimer();

    double m_minimumSeconds = 0.5;
    platform::Clock::TimerId m_timer = 0;
    std::shared_ptr<platform::Clock> m_timerClock; // the clock m_timer runs on
};

} // namespace ui
