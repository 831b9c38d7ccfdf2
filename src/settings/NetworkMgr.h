#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

// The network-state poller: a thread of its own asks the reachability every 5 seconds and keeps
// two flags that any thread reads without waiting. Both read NO until the first poll, which
// runs as soon as the thread has started. When a later poll finds the network come, gone or of
// another kind, it posts the reachability change notification (on its thread).
class NetworkMgr {
public:
    static constexpr qint64 kPollIntervalMs = 5000;

    // The one instance, created (and its poll started) on first use.
    static std::shared_ptr<NetworkMgr> networkMgrInstance();
    // Stops the poll thread and drops the instance; for tests and shutdown.
    static void resetInstance();

    NetworkMgr();
    ~NetworkMgr();
    NetworkMgr(const NetworkMgr&) = delete;
    NetworkMgr& operator=(const NetworkMgr&) = delete;

    // The connected flag of the last poll.
    bool isNetConnected() const { return m_isConnected.load(); }
    // The Wi-Fi flag of the last poll made while connected.
    bool isWideNet() const { return m_isWideNet.load(); }

private:
    enum class Reach { Unknown, None, Wifi, Mobile };
    void poll();
    void announceChange(Reach now);
    void scheduleNext(qint64 delayMs);

    std::atomic<bool> m_isConnected{false};
    std::atomic<bool> m_isWideNet{false};
    std::atomic<bool> m_stopping{false};
    Reach m_lastReach = Reach::Unknown; // the poll thread's own
    QThread m_thread;
    QObject* m_context = nullptr; // lives in m_thread; the poll's timers run there
    // The clock the poll was scheduled on: a cancel must reach that one, even after tests
    // install another, and it outlives the poll at exit.
    const std::shared_ptr<platform::Clock> m_clock = platform::Clock::shared();
    std::atomic<platform::Clock::TimerId> m_timer{0};
};
