#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

// Whether the offline mode forbids the network: on Wi-Fi never; off Wi-Fi when the stored
// setting "isOffline" is on (read once, when the instance is made). Also carries a traffic and a
// play counter that post "flow_play_changed" when they change.
class OfflineMgr {
public:
    // What a change of mode asks of subsystems that live elsewhere; unset hooks do nothing.
    struct Hooks {
        std::function<void()> stopOnlinePlayback;
        std::function<void()> pauseAllDownloads;
    };

    static std::shared_ptr<OfflineMgr> shareOfflineMgr();
    // Drops the instance (it reads the setting again when next asked for); for tests.
    static void resetInstance();
    static void setHooks(Hooks hooks);
    // The daily user action counter of the statistics, installed by them at start-up; a switch
    // to the network off Wi-Fi counts action 260. Unset, nothing is counted.
    static void setActionCounter(std::function<void(int type)> counter);

    OfflineMgr();
    ~OfflineMgr();
    OfflineMgr(const OfflineMgr&) = delete;
    OfflineMgr& operator=(const OfflineMgr&) = delete;

    // NO on Wi-Fi; else whether traffic off Wi-Fi is forbidden.
    bool isOffline() const;
    // Whether traffic off Wi-Fi is forbidden, without looking at the network.
    bool getIsofflineValue() const { return !m_allowed.load(); }
    // Sets the field: YES allows traffic off Wi-Fi.
    void setOffline(bool allowed) { m_allowed = allowed; }

    // Counts cellular traffic: only while connected, off Wi-Fi and not offline.
    void incTotalFlow(int amount);
    void resetTotalFlow();
    float totalFlow() const;
    void incTotalPlayCount(int count);
    void resetTotalPlayCount();
    int totalPlayCount() const;

    bool isPlayContinue() const { return m_isPlayContinue; }
    void setIsPlayContinue(bool on) { m_isPlayContinue = on; }
    bool isCacheContinue() const { return m_isCacheContinue; }
    void setIsCacheContinue(bool on) { m_isCacheContinue = on; }

private:
    // "offline_mode_changed" with the field's new value under "object".
    void onModeChanged(bool allowed);
    // Changes the counters under their lock, then posts "flow_play_changed".
    void changeCounts(const std::function<void()>& change);

    std::atomic<bool> m_allowed;
    std::atomic<bool> m_isPlayContinue{false};
    std::atomic<bool> m_isCacheContinue{false};
    mutable std::mutex m_countMutex;
    float m_totalFlow = 0;
    int m_totalPlayCount = 0;
};
