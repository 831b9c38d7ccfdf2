#pragma once

#include "download/DownTask.h"

// What downloads tell the statistics, the real-time monitor and the user action log. Each
// report goes to the reporter only when the application has made it (the statistics start once
// playback runs), so a download never creates a reporter of its own.
class DownloadReports {
public:
    DownloadReports() = delete;

    // A task starts from nothing: the request counters, on Wi-Fi or not.
    static void countRequest();
    // Event 18 of the monitor with the average speed (KiB/s) of the run.
    static void realtime(bool success, int speed);
    // The same event for a start, a success without a speed, only while the network is connected.
    static void realtimeStart();
    static void cacheBegin(const DownTask* task);
    // Songs handed over as a batch: the action log's download record of its multi-download type.
    static void batchAdded();
    // type: 0 HTTP, 1 segments; failCode only for a failure.
    static void cacheEnd(const DownTask* task, bool success, int type, int failCode, int speed);
    static void failed();
    static void finished();
    // The first sample of a run: save path, now, the bytes still to come.
    static void speedSample(const DownTask* task, qint64 remaining);
    // The speed of the run from its first sample; marks a slow task unhealthy.
    static void speedStatistics(DownTask* task, const QString& kind);
    static void sendActive();
    static void mediaType(int kind);
};
