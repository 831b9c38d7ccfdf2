#pragma once

#include <QString>

// Where the statistics reports go and what signs them. The statistics, monitor, log and
// lifecycle hosts are paths on the service host (a configured key names another address where a
// report has one); the signing salts and the device excluded from crash reports are settings
// whose defaults are the built-in values.
class StatisticConfig {
public:
    StatisticConfig() = delete;

    // The service host followed by path.
    static QString url(const QString& path);
    // A text from outside, as a report's query or form value: percent-escaped over its UTF-8 bytes.
    static QString escaped(const QString& text);

    // Paths of the built-in hosts.
    static constexpr const char* kMvPath = "/mv.php";
    static constexpr const char* kContentPlayPath = "/contentplay.php";
    static constexpr const char* kContentClickPath = "/contentclick.php";
    static constexpr const char* kPerformancePath = "/performance.php";
    static constexpr const char* kEventLogPath = "/tno.php";
    static constexpr const char* kUserCountPath = "/mobilestat/usercount.aspx";
    static constexpr const char* kUserActivePath = "/MobileStat/ActiveBehaviorStat.aspx";
    static constexpr const char* kMonitorPath = "/Mobile/MobileStat.aspx";
    static constexpr const char* kRegisterMonitorPath = "/ReceiveData/RtStat.aspx";
    static constexpr const char* kBugPostPath = "/phone_bug_post.php";
    static constexpr const char* kServerTimePath = "/lifecycle/servertime.aspx";
    static constexpr const char* kLifecyclePath = "/lifecycle/";
    static constexpr const char* kActionLogPath = "/app/i/dataflow.php";
    static constexpr const char* kActionCounterPath = "/useraction/";
    static constexpr const char* kDownloadLogPath = "/log/download/";
    static constexpr const char* kPlayLogPath = "/log/play/";
    static constexpr const char* kMvLogPath = "/log/mv/";

    // Signing secrets.
    static QString userCountSignPrefix(); // "userCountSignPrefix"
    static QString udidMappingSalt();     // "udidMappingSalt"
    static QString monitorSignKey();      // "monitorSignKey"
    static QString playLogSignSalt();     // "playLogSignSalt"
    static QString userLifeSignPrefix();  // "userLifeSignPrefix"
    // The developer device whose crashes are not reported ("crashExcludedDeviceId").
    static QString crashExcludedDeviceId();
};
