// The peers of a file: the search for sources, the handshake, and block requests to peers.
#include "p2p/common/Clock.h"
#include "p2p/communicate/Network.h"
#include "p2p/download/DownloadFile.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace mubix_p2p::detail {

// Counts the search as failed from the start; OnResponseSeaFile sets failures back to 0 when an
// answer comes while waiting is set. A send that fails is therefore treated like a search nobody
// answered, which is why the result of SendSeaFile is not looked at.
void DownloadFile::RequestSources(bool)
{
    require_.waiting = 1;
    ++require_.searches;
    ++require_.failures;
    SendSeaFile();
    require_.lastSendTick = GetTickCount();
}

bool DownloadFile::SendSeaFile()
{
    if (!network_)
        return false;
    PeerCommand::Search s;
    std::memcpy(s.hashId, hashId_, 16);
    s.userId = network_->GetUserID();
    s.natType = static_cast<uint8_t>(network_->GetNatType());
    const PeerCommand::Bytes body = PeerCommand::BuildSearch(s);
    const bool sent = network_->AsyncCommunicate(serverIndex_, 44, body.data(), static_cast<int>(body.size()));
    if (!sent)
        TraceAlways("file %d: the source search could not be sent", fileId_);
    return sent;
}

void DownloadFile::OnResponseSeaFile(const TResponseSourceInfo& info)
{
    std::lock_guard<std::recursive_mutex> work(workLock_);
    if (!IsSameMD5Hash(info.hashId))
        return;
    // Any answer for this hash ends the wait, even one that found nothing or comes in a status
    // where its peers are ignored. That is why this stands ahead of the two checks below.
    if (require_.waiting) {
        require_.failures = 0;
        require_.waiting = 0;
    }
    if (status_ != DS_SEARCHING && status_ != DS_TRANSFERRING)
        return;
    if (info.result != PeerCommand::kFound)
        return;
    const int64_t before = droppedPeers_;
    for (const auto& p : info.peers)
        droppedPeers_ += sources_->AddFreeSource(p, p.type == 0 || p.type == 1) ? 0 : 1;
    // Logs the first drop and then only when the total passes a multiple of 10000. Going from 9990
    // to 10020 logs, since the quotient moves from 0 to 1; going from 10020 to 10050 does not.
    if (droppedPeers_ > before && (before == 0 || droppedPeers_ / 10000 != before / 10000))
        TraceAlways("file %d: %lld listed peers dropped, %d wait to be greeted", fileId_,
                    static_cast<long long>(droppedPeers_), sources_->GetFreeSourceCount());
    // A list of 50 or more peers is taken as a sign that another search may bring more. A shorter
    // one, or reaching the search limit, puts the next timer check off by 300000 ms.
    moreSources_ = info.peerCount > 49;
    if (require_.searches >= provider_->GetMaxSeaFileCount() || !moreSources_) {
        require_.timer.SetInterval(300000);
        require_.timer.Start();
    }
}

// One periodic step: decide whether to search again, keep enough peers being greeted, and report
// an error once neither peers nor origin requests are left. Nothing happens while the file has no
// segments.
void DownloadFile::CheckSourceCount()
{
    if (!HasSegments())
        return;
    const int32_t connecting = sources_->GetConnectSourceCount();
    const int32_t downloading = sources_->GetDownSourceCount();
    const int32_t maximum = provider_->GetMaxSourceCount();
    if (require_.timer.NotStarted()) {
        require_.timer.SetInterval(1000);
        require_.timer.Start();
        RequestSources(false);
    } else if (require_.timer.HasArrival()) {
        if (!require_.waiting) {
            // If this fails, the timer is left expired, so the next call tests again and searches
            // as soon as the free peers run out.
            if (sources_->GetFreeSourceCount() == 0 && downloading < maximum) {
                require_.timer.SetInterval(5000);
                require_.timer.Start();
                RequestSources(false);
            }
        } else {
            // The timer ran out with no answer. Clearing waiting matters when no retry follows,
            // because the give-up test at the end requires it to be 0.
            require_.waiting = 0;
            if (require_.failures < 8) {
                // With no answers at all, the waits after the eight searches are 1000, 2500, 1500,
                // 1500, 2500, 2500, 2500 and 2500 ms. The check after that finds failures at 8 and
                // pauses for 60000 ms.
                require_.timer.SetInterval(require_.failures == 2 || require_.failures == 3 ? 1500 : 2500);
                require_.timer.Start();
                RequestSources(true);
            } else {
                require_.timer.SetInterval(60000);
                require_.timer.Start();
            }
        }
    }
    if (downloading < maximum) {
        int32_t needed = maximum - downloading;
        // Taken before CheckConnectSource gets needed and may change it. With a maximum of 10 and
        // 6 downloading, needed is 4 and fresh is 20, and new peers are greeted only while fewer
        // than 12 are pending if needed stays 4.
        const int32_t fresh = needed * 5;
        int32_t pending = 0;
        if (needed > 0 && connecting > 0) {
            pending = sources_->CheckConnectSource(needed);
            if (needed == 0)
                return;
        }
        if (pending < needed * 3 && sources_->GetFreeSourceCount() > 0) {
            const int32_t made = sources_->NeedConnectSource(fresh);
            common::AutoLocker hold(statsLock_);
            connectCount_ += made;
        }
    }
    const int32_t maxSearches = provider_->GetMaxSeaFileCount();
    // Gives up only when no origin request can still deliver, no peer is known and no search is
    // open. On top of that the searches must be used up, or more than 7 in a row unanswered, or
    // the last list short.
    if (httpTimeout_.IsAllTimeout() && sources_->GetSourceCount() == 0 && !require_.waiting
        && (require_.searches > maxSearches || require_.failures > 7 || (require_.searches > 0 && !moreSources_))) {
        // The search limit wins over missing answers. With a limit of 20, 8 searches and 8
        // failures give DE_SEARCH_UNANSWERED, while 3 searches that were all answered give
        // DE_NO_SOURCE.
        const KDownErrorCode code = require_.searches >= maxSearches ? DE_SEARCH_LIMIT
                                    : require_.failures >= 4         ? DE_SEARCH_UNANSWERED
                                                                     : DE_NO_SOURCE;
        SetDownErrorCode(code);
        // Replaces the interval set earlier in this same call, such as the 60000 ms pause.
        require_.timer.SetInterval(300000);
        require_.timer.Start();
        LowerDownOrderPriority();
    }
}

// Returns 0 when sent and 1 when not. The message carries this side's own address, port and user
// ID.
int DownloadFile::SendCallMe(DownloadSource& source)
{
    source.lastSendTick = GetTickCount();
    if (!network_)
        return 1;
    const PeerCommand::Bytes body =
        PeerCommand::BuildCallMe(hashId_, fileSize_, network_->GetUserID(), network_->GetPeerIP().address,
                                 static_cast<uint16_t>(network_->GetPeerPort()), source.GetUserID());
    bool sent = false;
    // A peer with a known address and port is reached through the transmit proxy; otherwise only
    // its user ID is there to address it by.
    if (!source.GetPeerIP().IsEmpty() && source.GetPeerPort() != 0)
        sent = network_->SendByTransmitProxy({source.GetPeerIP(), source.GetPeerPort()}, source.GetUserID(),
                                             body.data(), static_cast<int>(body.size()));
    else
        sent = network_->AsyncCommunicate(source.GetUserID(), 42, body.data(), static_cast<int>(body.size()));
    if (!sent)
        TraceAlways("file %d: call-me to peer %d failed", fileId_, source.GetUserID());
    return sent ? 0 : 1;
}

int DownloadFile::SendCheckSum(DownloadSource& source)
{
    if (!network_)
        return 1;
    PeerCommand::CheckSum c;
    std::memcpy(c.hashId, hashId_, 16);
    c.fileSize = fileSize_;
    c.userId = network_->GetUserID();
    const PeerCommand::Bytes body = PeerCommand::BuildCheckSum(c, static_cast<uint8_t>(network_->GetNatType()));
    // Taken just before the send, because ConnectSuccessed subtracts it from the receive tick to
    // get the round trip time.
    source.lastSendTick = GetTickCount();
    const bool sent = PostToClient(source, body);
    if (!sent)
        TraceAlways("file %d: checksum request to peer %d failed", fileId_, source.GetUserID());
    return sent ? 0 : 1;
}

// Sends with the session ID kept in the source. CheckSource sets that to 0 before it repeats a
// message, so greetings and retried block requests go out with session 0.
bool DownloadFile::PostToClient(DownloadSource& source, const PeerCommand::Bytes& body)
{
    if (!network_)
        return false;
    const communicate::CommandSendType type =
        network_->IsUsingDatagram() || source.IsLanSource() ? 0x70000003u : 0x71004001u;
    return network_->AsyncCommunicate({source.GetPeerIP(), source.GetPeerPort()}, body.data(),
                                      static_cast<int>(body.size()), source.GetSessionID(), type);
}

// Handles a peer's answer to the checksum request: it ends up removed, verified or rejected.
// Answers from users not in the connect list are ignored.
void DownloadFile::OnSetFileSumID(const communicate::TInAddr& address, int port, int64_t sessionId, int32_t userId,
                                  const std::string&, int64_t reportedSize, int32_t result, uint32_t receiveTick)
{
    std::lock_guard<std::recursive_mutex> work(workLock_);
    const KDownStatus st = status_;
    if (st != 1 && st != DS_SEARCHING && st != DS_TRANSFERRING)
        return;
    const int32_t index = sources_->FindConnectSource(userId);
    DownloadSource* source = sources_->GetConnectSource(index);
    if (!source)
        return;
    source->SetSessionID(sessionId);
    if (result == 1 || result == 2) {
        // Blocks must be given back before the source is removed, since the release walks the
        // source's own tables. No farewell is sent to a peer that has refused.
        FreeDownSource(*source, true);
        sources_->RemoveConnectSource(index, true);
        return;
    }
    if (result != 0)
        return;
    source->ConnectSuccessed(address, port, reportedSize, receiveTick);
    sources_->SortConnectSource();
    // When the size is still unknown, the first usable report sets it, and the comparison below
    // then holds for that peer. Sizes above 0x7fffffff do not fit fileSize_; it stays 0 and the
    // peer is rejected.
    if (fileSize_ == 0 && reportedSize > 0 && reportedSize <= 0x7fffffff) {
        fileSize_ = static_cast<int32_t>(reportedSize);
        Initialize();
    }
    if (static_cast<int64_t>(fileSize_) == reportedSize && fileSize_ != 0) {
        source->SetCheckOK();
        common::AutoLocker hold(statsLock_);
        ++validSources_;
    } else {
        source->SetCheckError();
    }
}

// Refills one of the source's two request tables and sends the request. When the read budget is
// used up or an urgent play position is set, the table is only marked waiting, and
// CheckDownSourceBlocks tries it again when called with a negative ID.
void DownloadFile::GetSourceData(DownloadSource& source, TBlockTable& table)
{
    if (canReadBlockCount_ <= 0 || urgentPlayPos_ >= 0) {
        table.wait = true;
        return;
    }
    if (source.window <= 0)
        return;
    // A window of 8 with a budget of 5 asks for at most 5 blocks.
    const int32_t maximum = std::min<int32_t>(source.window, canReadBlockCount_);
    for (TBlock& entry : table.blocks) {
        int32_t status = BS_INIT;
        // Still marked as requested here but not present in the file: this peer did not deliver
        // it. The hold is dropped so that the block can be asked for again, and the loss feeds
        // CalcSliddingWindowSize. A block that another source has brought meanwhile is not
        // counted.
        if (entry.blockStatus == BS_GETTING && GetBlockStatus(entry.blockId, &status, nullptr) && status != BS_OK) {
            FreeBlock(entry.blockId);
            ++source.lost;
        }
        entry = TBlock{0, BS_INIT, 0};
    }
    table.wait = false;
    TBlockBuffer buffer;
    // The buffer points at the table's own entries, so the scan writes the chosen blocks straight
    // into the table.
    for (int i = 0; i < kMaxRequestBlocks; ++i)
        buffer.blocks[i] = &table.blocks[i];
    // The first pass has both flags off, which in DownloadSegment::Scan selects only blocks nobody
    // has requested. Room left over goes to blocks already in flight elsewhere.
    ScanFileTable(buffer, maximum, false, false, source.rtt);
    if (buffer.count < maximum)
        ScanFileTable(buffer, maximum, true, source.IsGoodSource(), source.rtt);
    assert(!(buffer.count > maximum) && "reqBlockBuffer.count > maxBlockCount");
    table.count = buffer.count;
    table.received = 0;
    if (buffer.count > 0) {
        canReadBlockCount_ -= buffer.count;
        source.lastSendTick = GetTickCount();
        SendGetFileData(source, buffer);
    }
}

// Adds to requested only after a successful send and returns the number of blocks asked for, or 0.
int32_t DownloadFile::SendGetFileData(DownloadSource& source, const TBlockBuffer& buffer)
{
    PeerCommand::GetData g;
    std::memcpy(g.hashId, hashId_, 16);
    g.userId = network_ ? network_->GetUserID() : 0;
    for (int32_t i = 0; i < buffer.count; ++i)
        g.blockIds.push_back(static_cast<uint32_t>(buffer.blocks[i]->blockId));
    if (!PostToClient(source, PeerCommand::BuildGetData(g)))
        return 0;
    source.requested += buffer.count;
    return buffer.count;
}

// The farewell is a block request with an empty ID list, and goes only to a peer in the
// Downloading status.
void DownloadFile::SendDownOver(DownloadSource& source)
{
    if (source.GetStatus() != DownloadSource::Downloading)
        return;
    PeerCommand::GetData g;
    std::memcpy(g.hashId, hashId_, 16);
    g.userId = network_ ? network_->GetUserID() : 0;
    PostToClient(source, PeerCommand::BuildGetData(g));
}

// With a block ID, records the arrival and refills the table that SetBlockIDOK hands back, if
// there is one. With a negative ID, retries at most one waiting table per call, the second table
// first.
void DownloadFile::CheckDownSourceBlocks(DownloadSource& source, int32_t id)
{
    if (id >= 0) {
        if (TBlockTable* t = source.SetBlockIDOK(id))
            GetSourceData(source, *t);
        return;
    }
    if (canReadBlockCount_ <= 0)
        return;
    if (source.IsTable2Wait())
        GetSourceData(source, *source.GetTable2());
    else if (source.IsTable1Wait())
        GetSourceData(source, *source.GetTable1());
}

// Gives back the holds of blocks that were requested but never came. The entries keep their
// status, so call it once, when the source is being given up.
int32_t DownloadFile::CheckRecvTable(TBlockTable& table)
{
    int32_t released = 0;
    for (TBlock& entry : table.blocks) {
        assert(entry.blockStatus == BS_INIT || entry.blockStatus == BS_GETTING || entry.blockStatus == BS_OK);
        if (entry.blockStatus == BS_GETTING && entry.blockId < blockCount_) {
            FreeBlock(entry.blockId);
            ++released;
        }
    }
    return released;
}

void DownloadFile::FreeDownSource(DownloadSource& source, bool skipFarewell)
{
    if (!skipFarewell)
        SendDownOver(source);
    CheckRecvTable(*source.GetTable1());
    CheckRecvTable(*source.GetTable2());
}

void DownloadFile::CalcSliddingWindowSize(DownloadSource& source)
{
    if (source.requested < 1)
        return;
    // Whole percent, rounded down: 1 lost of 200 is 0 and widens the window by 4, 1 of 40 is 2 and
    // widens it by 2. From 4 to 12 the first step leaves it alone.
    const int32_t loss = source.lost * 100 / source.requested;
    source.requested = source.lost = 0;
    int32_t w = source.window;
    if (loss == 0)
        w += 4;
    else if (loss <= 3)
        w += 2;
    else if (loss > 12)
        w -= 2;
    const int32_t d = provider_ ? provider_->GetDowningCount() : 1;
    // With several downloads running the window is shared out on each call. At 2 downloads and no
    // loss, 12 becomes 8, then 6, 5 and 4, where it settles. With 20 percent loss, 8 drops to 4
    // and is halved to 2.
    if (d > 1) {
        if (loss > 4)
            w -= 2;
        w /= d;
    }
    w = std::clamp(w, 1, 16);
    source.window = source.IsLanSource() ? 16 : w;
}

} // namespace mubix_p2p::detail
