/*
 * Holds what is known about one peer of a file: its address, greeting status, two request tables
 * and transfer figures. The status runs from ToCallMe or ToCheckSum to Verified and Downloading,
 * or ends in Rejected. Two tables let one request be refilled while the other is still being
 * answered.
 */
#pragma once

#include "p2p/common/TickCounter.h"
#include "p2p/communicate/service/TPeerInfo.h"
#include "p2p/download/BlockTable.h"

#include <cstdint>

namespace mubix_p2p::detail {

class DownloadFile;

// The plain record of one peer of a file.
struct TDownSource {
    communicate::TPeerInfo peer;
    int64_t sessionId = 0;
    int32_t status = 0;
    common::TickCounter timer;
    int32_t attempts = 0;
    // Upper limit of blocks per request; CalcSliddingWindowSize keeps it from 1 to 16.
    int32_t window = 8;
    TBlockTable tableA;
    TBlockTable tableB;
    // Points into this same record, so a plain copy would still refer to the tables of the
    // original. DownloadSource therefore forbids copying.
    TBlockTable* table1 = &tableA;
    TBlockTable* table2 = &tableB;
    int64_t receivedBytes = 0;
    uint32_t lastSpeedTick = 0;
    int64_t receivedAtLastTick = 0;
    int64_t speed = 0;
    // Blocks asked for and not delivered since the window was last adjusted.
    int32_t requested = 0;
    int32_t lost = 0;
    uint32_t lastSendTick = 0;
    // The largest value stands for not yet measured, so arithmetic on it has to be done in 64
    // bits.
    int32_t rtt = 2147483647;
};

// A peer that holds the file: greeted until it confirms the file, then asked for blocks.
class DownloadSource : public TDownSource {
public:
    enum Status { ToCallMe = 0, ToCheckSum = 1, Verified = 2, Downloading = 3, Rejected = 4 };

    explicit DownloadSource(const communicate::TPeerInfo& info);
    DownloadSource(const DownloadSource&) = delete;
    DownloadSource& operator=(const DownloadSource&) = delete;

    int32_t GetUserID() const { return peer.userId; }
    bool IsUserID(int32_t id) const { return peer.userId == id; }
    communicate::TInAddr GetPeerIP() const { return peer.address; }
    int GetPeerPort() const { return peer.port; }
    int32_t GetStatus() const { return status; }
    int64_t GetSessionID() const { return sessionId; }
    void SetSessionID(int64_t id) { sessionId = id; }
    bool IsLanSource() const { return peer.type == 255; }
    // Needs more than 20480 bytes per second and more than 32768 bytes in total, so a short first
    // burst is not enough.
    bool IsGoodSource() const { return speed > 20480 && receivedBytes > 32768; }

    bool CheckSource(DownloadFile& file, int32_t retryCount);
    void ConnectSuccessed(const communicate::TInAddr& address, int port, int64_t reportedSize, uint32_t receiveTick);
    void SetCheckOK();
    // The next CheckSource that finds the timer run out returns false.
    void SetCheckError() { status = Rejected; }
    void StartTransport();

    TBlockTable* GetTable1() { return table1; }
    TBlockTable* GetTable2() { return table2; }
    bool IsTable1Wait() const { return table1->wait; }
    bool IsTable2Wait() const { return table2->wait; }
    static int32_t FindBlockID(const TBlockTable& table, int32_t blockId);
    TBlockTable* SetBlockIDOK(int32_t blockId);
    void ReceiveFileData(int32_t blockId, int32_t size);
    void CalcSpeed();
};

} // namespace mubix_p2p::detail
