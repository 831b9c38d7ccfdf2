#pragma once

#include <QString>

// What the download engine's bridge tells the download manager: the server list it should use
// and the events of requested ranges. The download manager installs itself with
// P2PMgr::setClient at start-up.
class P2PMgrClient {
public:
    virtual ~P2PMgrClient() = default;
    // The engine's server list text, or a null text for the built-in one.
    virtual QString serverList() = 0;
    // The data is valid only during the call.
    virtual void onReceiveBuffer(const QString& url, const char* buffer, int bufLen, int byteIndex) = 0;
    virtual void onDownloadSuccessful(const QString& url, int begin, int end) = 0;
    virtual void onDownloadFailed(const QString& url, int errorCode, int begin, int end) = 0;
    // In order: peer speed, HTTP speed, average speed, WAN speed per source, and the percents
    // of verified sources, of bytes from peers and of duplicate blocks.
    virtual void sendP2pStatistic(int peerSpeed, int avgp2s, int avgp2sp, int avgsrc, int pervalidsrc, int perp2pdown,
                                  int perduplicate) = 0;
};
