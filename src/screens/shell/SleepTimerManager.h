#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QString>

#include <memory>

// The process-wide sleep timer: a countdown length and one one-shot timer on the platform clock
// towards a target moment. When it fires it posts "sleeptimerfire_notification" and pauses
// playback as the pause button does. Main thread only.
class SleepTimerManager : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<SleepTimerManager> timerManager();
    static void reset();

    SleepTimerManager();
    ~SleepTimerManager() override;

    // A running countdown restarts from now with the new length.
    void setTimeInterval(double seconds);
    double timerInterval() const { return m_sleepTimeInterval; }
    // Target := now + length + 1 s (so the full length shows); ignored while one runs.
    void startCountDown();
    void stopCountDown();
    bool isCountDowning() const { return m_firetimer != 0; }
    // Seconds to the target of the last started countdown, never below 0; 0 before any start.
    double leftTime() const;
    QString leftTimeWithStr() const;
    static QString formatLeftTime(double seconds);

private:
    void sleepTimerFired();

    double m_sleepTimeInterval = 0;
    qint64 m_desitinyTimeMs = -1;
    platform::Clock::TimerId m_firetimer = 0;
    std::shared_ptr<platform::Clock> m_clock;
};
