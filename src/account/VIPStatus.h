#pragma once

// Rules that combine the server configuration's VIP mode ("vipstatus") with the VIP flag of the
// logged-in user and today's download count.
class VIPStatus {
public:
    VIPStatus() = delete;

    static constexpr int kFreeDownloadsPerDay = 5;

    // The integer value of "vipstatus"; 1 when the key has no value.
    static int vipStatus();
    static bool isShowVIPMessage() { return vipStatus() > 1; }
    static bool isCanDownLoad320();
    // Downloads left today; -1 when unlimited.
    static int vipDownLoadCount();
    static bool isOutofTheDownCount(int count);
    static void addTheDownCount(int count);
};
