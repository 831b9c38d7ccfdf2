#pragma once

#include <QString>

// Device facts for recognition reports: the device id, a readable model name, a compression
// level by mobile network kind, the version and the network hardware address.
class DoresoRecorderUtils {
public:
    DoresoRecorderUtils() = delete;

    static QString UDID();
    static QString GetAppVersion();
    static QString GetPhoneType();
    static QString GetPhoneType(const QString& identifier);
    // 6, 8 or 10 by the mobile network kind (1 gives 6; 0 and 2 give 8; others 10); 8 while the
    // platform tells none, as here.
    static int GetCompress();
    static int GetCompress(int dataNetworkType);
    // "AA:BB:CC:DD:EE:FF", or null.
    static QString GetMacAddress();
};
