/*
 * Runs one file's download: it keeps the requested ranges, passes arriving blocks to them and
 * keeps the byte and speed counts. The manager's Execute pass first handles a pending stop, then
 * the play position, queued origin events, segments and peers. Peer packets and origin data both
 * end in BlockBuffer, which offers each block to the segments and then updates the counters.
 * workLock_ serialises passes with Start and is taken before segmentLock_ or statsLock_. Segment
 * events are collected under segmentLock_ and delivered once it is released.
 */
#include "p2p/download/DownloadFile.h"

#include "p2p/common/Clock.h"
#include "p2p/common/StringUtil.h"
#include "p2p/communicate/Network.h"
#include "p2p/download/FtpFunc.h"

#include <algorithm>
#include <cstring>

namespace mubix_p2p::detail {

namespace {
// Never returns 0, because runningTick_ uses 0 to mean that no run is being timed.
uint32_t nowTick()
{
    const uint32_t t = GetTickCount();
    return t == 0 ? 1 : t;
}
} // namespace

DownloadFile::DownloadFile()
    : sources_(std::make_unique<DownloadSourceManager>())
    , average_(std::make_unique<common::CircularAverage>(2))
{
}

DownloadFile::~DownloadFile()
{
    // The origin slots go first: once they are gone no HTTP event can reach this file.
    {
        common::AutoLocker hold(statsLock_);
        httpSources_.clear();
    }
    Stop();
    StopInternal();
}

// The fields are filled in either way; the result only says whether the hash id has a non-zero
// byte. With an unknown size the block count stays 0 until Initialize is called with a size.
bool DownloadFile::Create(int32_t fileId, const P2PFileParams& params)
{
    deleted_ = false;
    fileId_ = fileId;
    std::memcpy(hashId_, params.hashId, 16);
    url_ = params.CloudURL;
    fileSize_ = params.FileSize;
    // Before the server list exists there is no command server to count: the list picks one
    // by the same index modulo its size once it is there.
    const int servers = network_ ? network_->GetCommandServerCount(44) : 0;
    const int32_t filter = GetMd5FilterID(hashId_);
    serverIndex_ = servers > 0 ? filter % servers : filter;
    if (fileSize_ > 0)
        Initialize();
    static const unsigned char zero[16] = {};
    return std::memcmp(hashId_, zero, 16) != 0;
}

bool DownloadFile::Initialize()
{
    if (fileSize_ <= 0)
        return false;
    // Rounds up, so a short tail gets a block of its own: 2049 bytes give (2049 + 1023) / 1024 = 3
    // blocks. The sum is made in 64 bits because a size near the int32_t maximum would overflow.
    blockCount_ = static_cast<int32_t>((static_cast<int64_t>(fileSize_) + 1023) / 1024);
    if (status_ == DS_SEARCHING)
        status_ = DS_TRANSFERRING;
    return true;
}

bool DownloadFile::Start()
{
    std::lock_guard<std::recursive_mutex> work(workLock_);
    // A stop not yet carried out would stop the range being added now: it is finished first.
    if (stopRequested_ && status_ == DS_TRANSFERRING)
        StopInternal();
    const uint32_t now = nowTick();
    // Only a run that begins from idle resets the back-off and the search counters; adding a range
    // to a file already being timed keeps its failure history.
    if (runningTick_ == 0) {
        {
            common::AutoLocker hold(statsLock_);
            runningTick_ = now;
        }
        httpTimeout_.Clear();
        require_.waiting = require_.searches = require_.failures = 0;
        require_.timer.Reset();
    }
    if (fileSize_ == 0) {
        // Without a size no block can be validated, so the first start only looks for sources.
        // Initialize later turns DS_SEARCHING into DS_TRANSFERRING.
        if (status_ == DS_INIT) {
            status_ = DS_SEARCHING;
            RequestSources(false);
            return true;
        }
        TraceAlways("file %d started without a size", fileId_);
    }
    if (status_ != DS_TRANSFERRING) {
        status_ = DS_TRANSFERRING;
        if (sources_->GetSourceCount() == 0)
            RequestSources(false);
    }
    return true;
}

// Stops the segments at once but leaves the rest to StopInternal, which the next Execute or Start
// of a transferring file runs under workLock_. That way a caller on another thread does not have
// to wait for a manager pass to finish.
void DownloadFile::Stop()
{
    stopRequested_ = true;
    SegmentEvents events;
    {
        common::AutoLocker hold(segmentLock_);
        for (DownloadSegment& s : segments_)
            s.Stop(events);
    }
    SegmentListenerSlot::Deliver(events);
}

// Closes the run: the time since the last tick joins activeTime_, the averages are settled and the
// sources dropped. Segments stay in the list until RemoveSegment takes them out, which is why
// IsStopped also checks that the list is empty.
void DownloadFile::StopInternal()
{
    stopRequested_ = false;
    status_ = DS_STOPPED;
    average_->Clear();
    extraBudget_ = 0;
    urgentPlayPos_ = -1;
    {
        common::AutoLocker hold(statsLock_);
        if (runningTick_ != 0) {
            // The unsigned difference stays right when the tick counter wraps past its maximum.
            activeTime_ += static_cast<int32_t>(nowTick() - runningTick_);
            runningTick_ = 0;
        }
        if (activeTime_ != 0) {
            // Bytes times 1000 over milliseconds gives bytes per second: 3,000,000 bytes in 2000
            // ms are 1,500,000. The test above keeps a file that never ran from dividing by zero.
            avgSpeed_ = recvBytes_ * 1000 / activeTime_;
            avgWanSpeed_ = wanBytes_ * 1000 / activeTime_;
            avgHttpSpeed_ = httpBytes_ * 1000 / activeTime_;
        }
    }
    sources_->ClearSourceList(*this, true);
}

bool DownloadFile::IsStopped()
{
    common::AutoLocker hold(segmentLock_);
    return status_ == DS_STOPPED && segments_.empty();
}

bool DownloadFile::Execute()
{
    std::lock_guard<std::recursive_mutex> work(workLock_);
    if (status_ != DS_TRANSFERRING)
        return true;
    // Stop sets stopRequested_, so a deleted file is also wound up by the test below in this same
    // pass.
    if (deleted_)
        Stop();
    if (stopRequested_) {
        StopInternal();
        return true;
    }
    // The order matters: the play position and the queued origin events update the urgency, the
    // back-off and the freed blocks that CheckSegments uses to choose the next origin request.
    CheckPlayBuffer();
    CheckHttpStreamData();
    CheckSegments();
    sources_->CheckSource(*this);
    CheckSourceCount();
    return true;
}

void DownloadFile::ExecuteHttpEvents()
{
    std::lock_guard<std::recursive_mutex> work(workLock_);
    if (status_ == DS_TRANSFERRING && !deleted_ && !stopRequested_)
        CheckHttpStreamData();
}

bool DownloadFile::AddSegment(int64_t begin, int64_t length, IDownloadSegmentListener* listener)
{
    {
        common::AutoLocker hold(segmentLock_);
        DownloadSegment segment(static_cast<int32_t>(begin), static_cast<int32_t>(length), 1024, listener);
        // Goes in before the first segment that does not sort ahead of it, which keeps the list
        // ordered. ScanFileTable relies on this order when it serves the first segment with work.
        auto at = std::find_if(segments_.begin(), segments_.end(),
                               [&](const DownloadSegment& s) { return !s.Before(segment); });
        segments_.insert(at, std::move(segment));
    }
    // Called after segmentLock_ is released: Start takes workLock_, and Execute takes the two in
    // the order workLock_, segmentLock_, so holding the segment lock here could deadlock.
    return Start();
}

IDownloadSegmentListener* DownloadFile::RemoveSegment(int64_t begin, int64_t length)
{
    std::shared_ptr<SegmentListenerSlot> slot;
    {
        common::AutoLocker hold(segmentLock_);
        auto it = std::find_if(segments_.begin(), segments_.end(),
                               [&](const DownloadSegment& s) { return s.IsSame(begin, length, 1024); });
        if (it == segments_.end())
            return nullptr;
        // The shared slot outlives the erased segment, so the wait in Take happens without
        // segmentLock_ and a running callback can still use the file.
        slot = it->GetListenerSlot();
        segments_.erase(it);
    }
    // Waits for a callback under way on another thread; afterwards the listener is never called.
    return slot->Take();
}

bool DownloadFile::IsSameMD5Hash(const unsigned char hash[16]) const { return std::memcmp(hash, hashId_, 16) == 0; }

// Ignores case and also accepts earlier URLs, so a caller that still holds the old key finds the
// file after SetNewCloudUrl.
bool DownloadFile::IsSameCloudUrl(const std::string& url)
{
    const std::string lower = common::ToLower(url);
    common::AutoLocker hold(statsLock_);
    if (common::ToLower(url_) == lower)
        return true;
    return std::any_of(formerUrls_.begin(), formerUrls_.end(),
                       [&](const std::string& u) { return common::ToLower(u) == lower; });
}

void DownloadFile::SetNewCloudUrl(const std::string& url)
{
    common::AutoLocker hold(statsLock_);
    // A change of case alone is no change: url_ keeps its spelling and nothing joins the former
    // URLs.
    if (common::ToLower(url) == common::ToLower(url_))
        return;
    if (!url_.empty())
        formerUrls_.push_back(url_);
    url_ = url;
}

std::string DownloadFile::GetCloudURL()
{
    common::AutoLocker hold(statsLock_);
    return url_;
}

// Not a plain getter: while the size is unknown it calls Start, which takes workLock_ and may
// begin the search for sources. It can still return 0, and must not be called with segmentLock_ or
// statsLock_ held.
int32_t DownloadFile::GetFileSize()
{
    if (fileSize_ == 0)
        Start();
    return fileSize_;
}

bool DownloadFile::GetDownloadStatistics(TDownloadStatistics* out)
{
    common::AutoLocker hold(statsLock_);
    out->avgSpeed = avgSpeed_;
    out->avgWanSpeed = avgWanSpeed_;
    out->avgHttpSpeed = avgHttpSpeed_;
    out->totalBytes = recvBytes_;
    out->wanBytes = wanBytes_;
    out->httpBytes = httpBytes_;
    out->wanSpeedPerSource = validSources_ > 0 ? static_cast<int32_t>(avgWanSpeed_ / validSources_) : 0;
    out->connectCount = connectCount_;
    out->validSourceCount = validSources_;
    out->recvBlockCount = recvBlocks_;
    out->duplicateBlockCount = surplusBlocks_;
    return true;
}

// Measures the period since the last tick. The first call for an idle file with segments only sets
// the starting point; once the segments are gone, one last period is counted and the clock goes
// back to 0.
void DownloadFile::CalcDownloadSpeedInfo()
{
    std::lock_guard<std::recursive_mutex> work(workLock_);
    const bool hasSegments = HasSegments();
    if (runningTick_ == 0 && !hasSegments)
        return;
    const uint32_t now = nowTick();
    uint32_t dt = 0;
    {
        common::AutoLocker hold(statsLock_);
        if (runningTick_ == 0) {
            runningTick_ = now;
            return;
        }
        dt = now - runningTick_;
        // Too short a period would give erratic speeds. runningTick_ is left alone, so the time
        // counts towards the next call.
        if (dt < 100)
            return;
        activeTime_ += static_cast<int32_t>(dt);
        runningTick_ = hasSegments ? now : 0;
    }
    for (int32_t i = 0; i < sources_->GetDownSourceCount(); ++i) {
        DownloadSource* s = sources_->GetDownSource(i);
        s->CalcSpeed();
        CalcSliddingWindowSize(*s);
    }
    common::AutoLocker hold(statsLock_);
    // For example, 51,200 new bytes over 500 ms give 102,400 bytes per second.
    curSpeed_ = (recvBytes_ - prevRecv_) * 1000 / dt;
    curWanSpeed_ = (wanBytes_ - prevWan_) * 1000 / dt;
    curHttpSpeed_ = (httpBytes_ - prevHttp_) * 1000 / dt;
    prevRecv_ = recvBytes_;
    prevWan_ = wanBytes_;
    prevHttp_ = httpBytes_;
    // Origin bytes are left out, so the origin's help cannot hide slow peers from
    // CalcAdditionalSpeed. With a minimum of 102,400 and a full average of 40,000, the extra
    // budget becomes 62,400 bytes.
    average_->Push(curSpeed_ - curHttpSpeed_);
    if (activeTime_ > 0) {
        avgSpeed_ = recvBytes_ * 1000 / activeTime_;
        avgWanSpeed_ = wanBytes_ * 1000 / activeTime_;
        avgHttpSpeed_ = httpBytes_ * 1000 / activeTime_;
    }
    CalcAdditionalSpeed();
}

int64_t DownloadFile::GetWDownSpeed()
{
    common::AutoLocker hold(statsLock_);
    return curWanSpeed_;
}

void DownloadFile::UpdateCanReadBlockCount()
{
    if (speedLimit_ < 0) {
        canReadBlockCount_ = 2147483647;
        return;
    }
    // An overdraft is carried over but an unused allowance is not: with a limit of 100, a count of
    // -30 becomes 70, while 40 left over becomes 100.
    canReadBlockCount_ = canReadBlockCount_ < 0 ? canReadBlockCount_ + speedLimit_ : speedLimit_;
}

int32_t DownloadFile::LowerDownOrderPriority()
{
    if (downOrderPriority_ != 0)
        --downOrderPriority_;
    return downOrderPriority_;
}

// Every block but the last must be exactly 1024 bytes, and the last must end at the file size. For
// 2500 bytes, blocks 0 and 1 take 1024 and block 2 takes 452. While blockCount_ is 0 every id is
// refused.
bool DownloadFile::IsValidBlockIDAndLength(int32_t id, int32_t size) const
{
    if (id < 0)
        return false;
    if (id + 1 < blockCount_)
        return size == 1024;
    return id + 1 == blockCount_ && static_cast<int64_t>(id) * 1024 + size == fileSize_;
}

void DownloadFile::OnResponseFileData(bool packed, int64_t sessionId, uint16_t, int32_t userId, int32_t idOrCount,
                                      const unsigned char* data, int32_t size, const communicate::TSockAddr& from)
{
    std::lock_guard<std::recursive_mutex> work(workLock_);
    const int32_t index = sources_->FindDownSource(userId);
    DownloadSource* source = sources_->GetDownSource(index);
    if (!source || source->GetPeerIP().address != from.addr.address || source->GetPeerPort() != from.port) {
        RefuseData("a host that is not the peer", userId);
        return;
    }
    source->SetSessionID(sessionId);
    if (!packed) {
        if (IsAskedOf(*source, idOrCount))
            BlockBuffer(source, userId, idOrCount, data, size);
        else
            RefuseData("a block not asked of the peer", userId);
        return;
    }
    // In a packed reply idOrCount is the number of records, each a 4-byte id, a 2-byte length and
    // the data, so a full block takes 1030 bytes. The fields are copied out because they may be
    // unaligned.
    int32_t at = 0;
    for (int32_t n = 0; n < idOrCount && at + 6 <= size; ++n) {
        int32_t id = 0;
        uint16_t len = 0;
        std::memcpy(&id, data + at, 4);
        std::memcpy(&len, data + at + 4, 2);
        // A malformed record ends the packet, since the start of the next one can't be known;
        // blocks already taken are kept.
        if (id < 0 || len == 0 || len > 1024 || at + 6 + len > size)
            break;
        if (IsAskedOf(*source, id))
            BlockBuffer(source, userId, id, data + at + 6, len);
        else
            RefuseData("a block not asked of the peer", userId);
        at += 6 + len;
    }
}

bool DownloadFile::IsAskedOf(DownloadSource& source, int32_t id)
{
    return DownloadSource::FindBlockID(*source.GetTable1(), id) >= 0
           || DownloadSource::FindBlockID(*source.GetTable2(), id) >= 0;
}

void DownloadFile::RefuseData(const char* why, int32_t userId)
{
    ++refusedData_;
    // Logs the first refusal and then each thousandth, so a stream of bad packets can't flood the
    // log.
    if (refusedData_ == 1 || refusedData_ % 1000 == 0)
        TraceAlways("file %d: %d data packets refused, the latest %s from %d", fileId_, refusedData_, why, userId);
}

// Shared end of both data paths. Origin data comes with a null source and the request's peer id,
// which starts at 2 and so falls below 10.
void DownloadFile::BlockBuffer(DownloadSource* source, int32_t peerId, int32_t id, const unsigned char* data,
                               int32_t size)
{
    const bool fromOrigin = peerId < 10;
    if (!IsValidBlockIDAndLength(id, size))
        return;
    SegmentEvents events;
    bool taken = false;
    {
        common::AutoLocker hold(segmentLock_);
        // Ranges may overlap, so every segment is offered the block. However many take it, its
        // bytes are counted once below; if none does, it is surplus.
        for (DownloadSegment& s : segments_) {
            if (s.SetBlockStatus(id, BS_OK)) {
                taken = true;
                s.PutBuffer(data, size, id, events);
            }
        }
    }
    SegmentListenerSlot::Deliver(events);
    {
        // Taken only after segmentLock_ is released: CheckHttpStreamData holds statsLock_ while it
        // frees blocks under segmentLock_, so nesting them the other way round here could
        // deadlock.
        common::AutoLocker hold(statsLock_);
        ++recvBlocks_;
        if (!taken) {
            ++surplusBlocks_;
        } else {
            recvBytes_ += size;
            if (!(source && source->IsLanSource()))
                wanBytes_ += size;
            if (fromOrigin)
                httpBytes_ += size;
        }
        if (fromOrigin && !source)
            for (auto& h : httpSources_)
                if (h->GetPeerID() == peerId)
                    h->ResponseBlock(id, size);
    }
    if (source) {
        source->ReceiveFileData(id, size);
        CheckDownSourceBlocks(*source, id);
    }
}

bool DownloadFile::GetBlockStatus(int32_t id, int32_t* status, common::TickCounter* timer)
{
    common::AutoLocker hold(segmentLock_);
    for (const DownloadSegment& s : segments_)
        if (s.InRange(id) && s.GetBlockStatus(id, status, timer))
            return true;
    return false;
}

// Overlapping segments each keep their own state for a block, so the start is recorded in all that
// cover it; FreeBlock undoes it in the same way.
void DownloadFile::StartBlock(int32_t id, uint32_t interval)
{
    common::AutoLocker hold(segmentLock_);
    for (DownloadSegment& s : segments_)
        if (s.InRange(id))
            s.StartBlock(id, interval);
}

void DownloadFile::FreeBlock(int32_t id)
{
    common::AutoLocker hold(segmentLock_);
    for (DownloadSegment& s : segments_)
        if (s.InRange(id))
            s.FreeBlock(id);
}

// One call returns blocks of a single segment, the first in list order that yields some; 0 means
// none has anything to fetch.
int32_t DownloadFile::ScanFileTable(TBlockBuffer& buffer, int32_t maxCount, bool refetch, bool good, int32_t rtt)
{
    common::AutoLocker hold(segmentLock_);
    for (DownloadSegment& s : segments_) {
        if (s.IsComplete() || s.IsFailed())
            continue;
        const int32_t n = s.Scan(buffer, maxCount, refetch, good, rtt);
        if (n > 0)
            return n;
    }
    return 0;
}

bool DownloadFile::GetSegmentsNotOKRange(int64_t& start, int64_t& length)
{
    // Both outputs stay -1 when the function returns false. Ranges that touch are joined: 0+100
    // followed by 100+50 gives start 0, length 150.
    start = length = -1;
    int64_t a = -1, b = -1;
    bool any = false;
    common::AutoLocker hold(segmentLock_);
    for (const DownloadSegment& s : segments_) {
        int64_t st = -1, len = -1;
        s.GetEntireNotOKRange(st, len);
        if (!(st >= 0 || len > 0))
            continue;
        if (!any) {
            a = st;
            b = st + len;
            any = true;
        } else if (st == b) {
            b += len;
        } else {
            a = std::max(a, st);
            b = std::max(b, st + len);
        }
    }
    if (!any || a >= b)
        return false;
    start = a;
    length = b - a;
    return true;
}

bool DownloadFile::HasSegments()
{
    common::AutoLocker hold(segmentLock_);
    return !segments_.empty();
}

// Passes the error to every segment but, unlike Stop, leaves stopRequested_ and status_ alone, so
// it does not by itself end the run.
void DownloadFile::SetDownErrorCode(KDownErrorCode code)
{
    SegmentEvents events;
    {
        common::AutoLocker hold(segmentLock_);
        for (DownloadSegment& s : segments_)
            s.SetDownError(code, events);
    }
    SegmentListenerSlot::Deliver(events);
}

} // namespace mubix_p2p::detail
