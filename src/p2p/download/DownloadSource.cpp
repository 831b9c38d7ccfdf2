#include "p2p/download/DownloadSource.h"

#include "p2p/common/Clock.h"
#include "p2p/download/DownloadFile.h"

#include <algorithm>
#include <cassert>

namespace mubix_p2p::detail {

DownloadSource::DownloadSource(const communicate::TPeerInfo& info)
{
    peer = info;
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
        return (t->received == 1 || t->wait) ? other : nullptr;
    }
    return nullptr;
}

void DownloadSource::ReceiveFileData(int32_t, int32_t size)
{
    timer.SetInterval(static_cast<uint32_t>(std::min<int64_t>(2LL * rtt + 1250, 2500)));
    timer.Start();
    attempts = 0;
    receivedBytes += size;
    lastReceiveTick = GetTickCount();
}

bool DownloadSource::IsAwaitingBlocks() const
{
    for (const TBlockTable* t : {table1, table2})
        for (const TBlock& b : t->blocks)
            if (b.blockStatus == BS_GETTING)
                return true;
    return false;
}

void DownloadSource::CalcSpeed()
{
    const uint32_t now = GetTickCount();
    // A source that answered all it was asked has been idle since its last block, because the
    // file had nothing for it, not because it is slow: its speed is the one it showed while it
    // had work. Counted over the idle time it would read 0, and a source that is not good never
    // takes an overdue block again, so a fast peer would sit idle beside a slow origin for good.
    const bool idle = !IsAwaitingBlocks();
    const int64_t bytes = receivedBytes - receivedAtLastTick;
    if (idle && bytes == 0) {
        lastSpeedTick = now;
        return;
    }
    const uint32_t end = idle ? lastReceiveTick : now;
    const uint32_t dt = end - lastSpeedTick;
    if (dt == 0 && !idle)
        return;
    speed = bytes * 1000 / std::max<uint32_t>(dt, 1);
    lastSpeedTick = now;
    receivedAtLastTick = receivedBytes;
}

} // namespace mubix_p2p::detail
