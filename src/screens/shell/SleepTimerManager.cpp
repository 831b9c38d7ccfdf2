/*
 * Counts down to one target moment with a one-shot clock timer, whose non-zero id is what marks a
 * countdown as running. startCountDown derives target and timer from the stored length, so the
 * length has to be set first; leftTime reads only the target. Firing clears the id, posts the
 * notice and then pauses playback.
 */
#include "screens/shell/SleepTimerManager.h"

#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "playback/musicplayengine.h"

#include <algorithm>

using Instance = platform::Singleton<SleepTimerManager>;

std::shared_ptr<SleepTimerManager> SleepTimerManager::timerManager() { return Instance::shared(); }

void SleepTimerManager::reset() { Instance::reset(); }

SleepTimerManager::SleepTimerManager() = default;

SleepTimerManager::~SleepTimerManager() { stopCountDown(); }

void SleepTimerManager::setTimeInterval(double seconds)
{
    m_sleepTimeInterval = seconds;
    if (isCountDowning()) {
        // The old timer has to go first, because startCountDown returns at once while one is
        // running.
        stopCountDown();
        startCountDown();
    }
}

void SleepTimerManager::startCountDown()
{
    if (isCountDowning())
        return;
    m_clock = platform::Clock::shared();
    // A length of 60 s gives 61000 ms. Moments after the start just under 61 s remain, which shows
    // as 01:00; without the extra second it would already show 00:59.
    const qint64 delayMs = qint64((m_sleepTimeInterval + 1.0) * 1000.0);
    m_desitinyTimeMs = m_clock->nowMs() + delayMs;
    m_firetimer = m_clock->schedule(delayMs, this, [this] { sleepTimerFired(); });
}

void SleepTimerManager::stopCountDown()
{
    if (m_firetimer && m_clock)
        m_clock->cancel(m_firetimer);
    // The target moment is kept, so leftTime still runs down after a stop; isCountDowning tells
    // whether a timer is behind it.
    m_firetimer = 0;
}

double SleepTimerManager::leftTime() const
{
    if (m_desitinyTimeMs < 0)
        return 0;
    const qint64 now = (m_clock ? m_clock : platform::Clock::shared())->nowMs();
    return std::max<double>(0, (m_desitinyTimeMs - now) / 1000.0);
}

QString SleepTimerManager::leftTimeWithStr() const { return formatLeftTime(leftTime()); }

QString SleepTimerManager::formatLeftTime(double t)
{
    const int h = int(t / 3600);
    const int m = int((t - 3600.0 * h) / 60);
    // Fractions are cut off, not rounded: 3725.9 s gives 1, 2 and 5, shown as 01:02:05, and 59.9 s
    // shows as 00:59.
    const int s = int(t - 60.0 * m - 3600.0 * h);
    if (h < 1)
        return QString::asprintf("%02d:%02d", m, s);
    return QString::asprintf("%02d:%02d:%02d", h, m, s);
}

void SleepTimerManager::sleepTimerFired()
{
    // Cleared before the post, so an observer sees no countdown running and can start a new one
    // from its handler.
    m_firetimer = 0;
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("sleeptimerfire_notification"));
    musicplayengine::CreateSingleton()->pauseAudio();
}
