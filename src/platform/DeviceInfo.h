#pragma once

#include <QString>

namespace platform {

// What the application asks of the device it runs on. The client was written for a tablet
// system whose version text steers a few code paths; on Linux that version is a setting of our
// own, "7.1" by default: the newest system the client knows, so every version test takes its
// newest path.
class DeviceInfo {
public:
    static QString systemVersion();

    // Tests set the version of the device they play; an empty text restores the default.
    static void setSystemVersion(const QString& version);
};

} // namespace platform
