#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {
class Clock;
}

// Counts this run's plays from the engine's notifications: plays started, local plays, complete
// plays and the time the player was in use. Saves the counts every 60 s (platform clock), asks
// for today's play report after every ten counted plays and when the application goes to the
// background, and zeroes the counts once that report was queued. Each counted play also reports
// monitor event 16 and the activity reports. Main thread.
class PlayStatisticMgr {
public:
    static constexpr qint64 kSaveIntervalMs = 60000;

    static std::shared_ptr<PlayStatisticMgr> shareInstance();
    // The instance when one exists.
    static std::shared_ptr<PlayStatisticMgr> current();
    static void resetInstance();

    // The engine's answer whether the current song streams; installed by the playback layer.
    static void setIsPlayOnlineSource(std::function<bool()> source);

    // The clock's time in seconds since 2001-01-01 UTC, the count the stored play times (the first
    // play, the last play report) keep.
    static double nowSince2001();

    PlayStatisticMgr();
    ~PlayStatisticMgr();
    PlayStatisticMgr(const PlayStatisticMgr&) = delete;
    PlayStatisticMgr& operator=(const PlayStatisticMgr&) = delete;

    void playStateChange(const QVariantMap& info);
    void cumputerPlayTime(const QVariantMap& info);
    void savePlayInfoTimerProc();
    void sendPlayStatistic();
    void statisticWhenStartPlay();

    int playSongCount() const { return m_playSongCount; }
    void setPlaySongCount(int n) { m_playSongCount = n; }
    int playNumAssistance() const { return m_playNumAssistance; }
    void setPlayNumAssistance(int n) { m_playNumAssistance = n; }
    int completePlaySongCount() const { return m_completePlaySongCount; }
    void setCompletePlaySongCount(int n) { m_completePlaySongCount = n; }
    int localPlaySongCount() const { return m_localPlaySongCount; }
    void setLocalPlaySongCount(int n) { m_localPlaySongCount = n; }
    double totalPlayTime() const { return m_totalPlayTime; }
    void setTotalPlayTime(double t) { m_totalPlayTime = t; }
    double assistPlayStartTime() const { return m_assistPlayStartTime; }
    void setAssistPlayStartTime(double t) { m_assistPlayStartTime = t; }
    // Zeroes the four counts and restarts the play-time clock at the next progress.
    void zeroCounts();

private:
    void startSavePlayInfoTimer();
    void storeCounts() const;

    bool m_bResetPlayStartTime = false;
    int m_playSongCount = 0;
    int m_playNumAssistance = 0;
    int m_completePlaySongCount = 0;
    int m_localPlaySongCount = 0;
    double m_totalPlayTime = 0;
    double m_assistPlayStartTime = 0;
    // The save timer belongs to this object: it is cancelled on the clock that runs it, and its
    // owner's end drops it on any clock, so it never fires on a freed manager (tests swap clocks).
    QObject m_timerOwner;
    std::shared_ptr<platform::Clock> m_timerClock;
    quint64 m_timer = 0;
};
