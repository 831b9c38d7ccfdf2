#pragma once

#include "foundation/StatisticInfo.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class StatisticJobQueue;

// The real-time quality monitor: single events (type, success state, one integer) from all over
// the application, each a signed GET to the monitor server. Events are sent only inside the
// service region and outside offline mode; per group of event types a sampling decision drawn
// at each process start picks the clients that report, and two frequent types go out only every
// fifth time. Never blocks its caller. Any thread.
class RealtimeMonitor : public std::enable_shared_from_this<RealtimeMonitor> {
public:
    // The download manager's last failure, read for a failed download event.
    struct DownloadFailure {
        qint32 code = 0;
        quint32 serverIp = 0;
    };

    static std::shared_ptr<RealtimeMonitor> realtimeMonitor();
    static void resetInstance();
    // One event, for layers that report from threads that must not wait: the first such event
    // before the statistics start-up made the monitor makes it on a worker (its creation may wait
    // for the server configuration) and is sent from there.
    static void report(qint32 type, qint32 state, qint32 parameter);
    // The same, only while the network is connected.
    static void reportWhenConnected(qint32 type, qint32 state, qint32 parameter);
    // The download layer installs where its last failure is read; without it both read 0.
    static void setDownloadFailureSource(std::function<DownloadFailure()> source);

    RealtimeMonitor();
    ~RealtimeMonitor();
    RealtimeMonitor(const RealtimeMonitor&) = delete;
    RealtimeMonitor& operator=(const RealtimeMonitor&) = delete;

    void sendMonitor(qint32 type, qint32 state, qint32 parameter);

    bool isSamplingClinet_10() const { return m_isSamplingClient10; }
    bool isSamplingClinet_1() const { return m_isSamplingClient1; }
    bool isSamplingClinet_mv() const { return m_isSamplingClientMv; }
    QString statisticURL() const { return m_statisticURL; }
    QString registerStatisticURL() const { return m_registerStatisticURL; }
    QString machineID() const { return m_machineID; }
    int sampleValueForPlay() const { return m_sampleValueForPlay; }
    int sampleValueForOther() const { return m_sampleValueForOther; }
    int sampleValueForMV() const { return m_sampleValueForMV; }

    // The unsigned 64-bit number of a digest's hexadecimal text, wrapping (so its last 16 digits).
    static quint64 md5_32Hex_to_int(const QString& digest);
    // One sampling decision for percentage p on a randomly rotated device id.
    static bool drawDecision(int percent);
    // The URL of an event, signed; the download failure is appended for a failed download.
    QString eventUrl(qint32 type, qint32 state, qint32 parameter) const;

private:
    void setSampleValue();
    // Whether the event passes its group's decision and, for types 19 and 21, the every-fifth rule.
    bool sampled(qint32 type);

    StatisticInfo m_statiInfo;
    std::unique_ptr<StatisticJobQueue> m_threadQueue;
    bool m_isSamplingClient10 = false;
    bool m_isSamplingClient1 = false;
    bool m_isSamplingClientMv = false;
    std::mutex m_fifthLock;
    int m_lyricDownMonitorTimes = 0;
    int m_imageDownMonitorTimes = 0;
    QString m_machineID;
    int m_sampleValueForPlay = 1;
    int m_sampleValueForOther = 10;
    int m_sampleValueForMV = 1;
    QString m_statisticURL;
    QString m_registerStatisticURL;
};
