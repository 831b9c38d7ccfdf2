#pragma once

#include <memory>
#include <mutex>

// Reports once per process whether the music-library home loaded: one success report when all
// five parts (radio, hot singers, song lists, rankings, banner) loaded, or one failure report at
// the first part that failed. A report is monitor event 22 and list event 110, made only while
// connected; either way the monitor then stays silent. Any thread.
class VivirMonitor {
public:
    static std::shared_ptr<VivirMonitor> shareInstance();
    static void resetInstance();

    void sendRaidoWithState(bool loaded);
    void sendHotSingerWithState(bool loaded);
    void sendSongListWithState(bool loaded);
    void sendRangeWithState(bool loaded);
    void sendBannerWithState(bool loaded);

    bool checkIfShouldSend() const;
    void sendVivirMonitorWithState(bool loaded);

private:
    void partReport(bool& flag, bool loaded);

    mutable std::mutex m_lock;
    bool m_radioState = false;
    bool m_hotSingerState = false;
    bool m_songListState = false;
    bool m_rangeState = false;
    bool m_bannerState = false;
    bool m_isNotSend = false;
};
