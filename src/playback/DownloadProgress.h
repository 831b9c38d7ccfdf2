#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <atomic>
#include <functional>

// Follows the download of the online song that plays: every 0.2 s on the main thread it announces
// new bytes ("PALY_INFO" 0) and measures stalls for the play records. It runs from an online
// start until a local song starts, and measures whichever online song streams meanwhile.
class DownloadProgress {
public:
    struct Received {
        int length = 0; // bytes so far
        int total = 0;  // bytes of the song
    };

    static std::shared_ptr<DownloadProgress> instance();
    // Stops the timer and drops the instance; for tests.
    static void reset();

    DownloadProgress();
    ~DownloadProgress();

    // Where the received and total bytes and the announcement go; the engine installs them.
    void setSource(std::function<Received()> source, std::function<void()> announceBytes);
    // A new song was asked for at this time (seconds since 1970): its measurements start again.
    void songRequested(double startPlayTime);

    void startCacheProgressTimer();
    void stopCacheProgressTimer();
    // Posts "cache_progress_finished" when the timer ran, then stops it.
    void stopCacheProgressTimerWhenPlayLocal();
    bool isRunning() const { return m_timer != 0; }

    double bufferTime() const { return m_bufferTime; }
    unsigned bufferTimes() const { return m_bufferTimes; }

private:
    void cacheProgressProc();
    void schedule();

    QObject m_context;
    platform::Clock::TimerId m_timer = 0;
    std::shared_ptr<platform::Clock> m_timerClock; // the clock m_timer runs on
    std::function<Received()> m_source;
    std::function<void()> m_announce;
    int m_preProgressLen = 0;
    double m_startPlayTime = 0;
    std::atomic<double> m_bufferTime{0};
    unsigned m_bufferPauseTimes = 0;
    std::atomic<unsigned> m_bufferTimes{0};
};
