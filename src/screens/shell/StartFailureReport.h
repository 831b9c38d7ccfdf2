#pragma once

#include <QString>

// The report to the real-time monitor service that a start failed (a run of this version died
// before it marked its start a success): a GET of "/Mobile/MobileStat.aspx" on the service host
// with the event type 14, state 0, and a signature over the fields. Fire and forget: the answer
// is not read, and the sender waits at most 5 s.
class StartFailureReport {
public:
    static constexpr int kEventType = 14;
    static constexpr const char* kPath = "/Mobile/MobileStat.aspx";

    StartFailureReport() = delete;

    // The signing text: the monitor key, then 14, 0, 0, 1, the network type, the version, the
    // user id and the device code.
    static QString signingText(const QString& networkType, int appVersion, int userId, const QString& deviceCode);
    // The whole request address for the current user, network and device.
    static QString requestUrl();
    // Sends the report on the calling thread; never the main thread.
    static void send();
};
