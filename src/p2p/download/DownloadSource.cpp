/*
 * Drives one peer from greeting to block transfer and keeps its timing and speed figures.
 * CheckSource is the retry step: when the timer has run out it repeats the message that fits the
 * status, or returns false when the peer should be given up. Answers move the status on through
 * SetCheckOK and StartTransport, which also clear the attempts. Arriving blocks go through
 * SetBlockIDOK, which tells the file which request table to refill.
 */
#include "p2p/download/DownloadSource.h"

#include "p2p/common/Clock.h"
#include "p2p/download/DownloadFile.h"

#include <algorithm>
#include <cassert>

namespace mubix_p2p::detail {

DownloadSource::DownloadSource(const communicate::TPeerInfo& info)
{
    peer = info;
    // Types 0, 1 and 255 are greeted directly; other types are first asked to call.
    status = (info.type == 0 || info.type == 1 || info.type == 255) ? ToCheckSum : ToCallMe;
    lastSendTick = GetTickCount();
}

bool DownloadSource::CheckSource(DownloadFile& file, int32_t retryCount)
{
    if (timer.NotArrival())
        return true;
    sessionId = 0;
    switch (status) {
    case ToCallMe:
        // Two call-me messages are sent, and the third expiry gives up. A checksum request is sent
        // once.
        if (++attempts > 2)
            return false;
        lastSendTick = GetTickCount();
        file.SendCallMe(*this);
        timer.SetInterval(2500);
        timer.Start();
        break;
    case ToCheckSum:
        if (++attempts > 1)
            return false;
        lastSendTick = GetTickCount();
        file.SendCheckSum(*this);
        timer.SetInterval(2500);
        timer.Start();
        break;
    case Verified: break;
    case Downloading:
        if (++attempts > retryCount)
            return false;
        // The wait grows with each silent round: 2500 ms, then 5000, then 7500. ReceiveFileData
        // sets attempts back to 0.
        timer.SetInterval(static_cast<uint32_t>(attempts) * 2500u);
        timer.Start();
        file.GetSourceData(*this, *table1);
        break;
    case Rejected: return false;
    default: assert(!"unknown DownloadSource::status"); return false;
    }
    return true;
}

void DownloadSource::ConnectSuccessed(const communicate::TInAddr& address, int port, int64_t, uint32_t receiveTick)
{
    // The unsigned subtraction stays right when the tick counter wraps between sending and
    // receiving.
    rtt = static_cast<int32_t>(receiveTick - lastSendTick);
    lastSendTick = 0;
    if (peer.type > 1) {
        peer.address = address;
        peer.port = static_cast<uint16_t>(port);
    }
}

void DownloadSource::SetCheckOK()
{
    timer.Reset();
    attempts = 0;
    status = Verified;
}

void DownloadSource::StartTransport()
{
    status = Downloading;
    lastSpeedTick = GetTickCount();
    timer.Reset();
    attempts = 0;
}

int32_t DownloadSource::FindBlockID(const TBlockTable& table, int32_t blockId)
{
    // The status check is needed because cleared entries carry block ID 0 and would otherwise
    // match a search for block 0.
    for (int32_t i = 0; i < kMaxRequestBlocks; ++i)
        if (table.blocks[i].blockId == blockId && table.blocks[i].blockStatus != BS_INIT)
            return i;
    return -1;
}

TBlockTable* DownloadSource::SetBlockIDOK(int32_t blockId)
{
    assert(blockId >= 0);
    for (TBlockTable* t : {table1, table2}) {
        const int32_t i = FindBlockID(*t, blockId);
        if (i < 0)
            continue;
        t->blocks[i].blockStatus = BS_OK;
        ++t->received;
        TBlockTable* other = t == table1 ? table2 : table1;
        // The first arrival in one table asks for the other to be refilled, so a new request is
        // under way while this one is still coming in. Later arrivals return null unless this
        // table is waiting.
        return (t->received == 1 || t->wait) ? other : nullptr;
    }
    return nullptr;
}

void DownloadSource::ReceiveFileData(int32_t, int32_t size)
{
    // A round trip of 200 gives 1650 ms. The 64-bit product keeps an unmeasured rtt from
    // overflowing, and the cap turns it into 2500.
    timer.SetInterval(static_cast<uint32_t>(std::min<int64_t>(2LL * rtt + 1250, 2500)));
    timer.Start();
    attempts = 0;
    receivedBytes += size;
}

// The rate of the last interval, idle time included: a peer that had nothing to send reads as
// slow until it sends again.
void DownloadSource::CalcSpeed()
{
    const uint32_t now = GetTickCount();
    const uint32_t dt = now - lastSpeedTick;
    // Two calls within the same tick would divide by zero.
    if (dt == 0)
        return;
    speed = (receivedBytes - receivedAtLastTick) * 1000 / dt;
    lastSpeedTick = now;
    receivedAtLastTick = receivedBytes;
}

} // namespace mubix_p2p::detail
