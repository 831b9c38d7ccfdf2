/*
 * Tracks which blocks of one requested byte range are missing, in flight or present, and queues
 * events for the listener of that range. Scan and SetBlockHttpDownloading pick blocks and take a
 * hold on them; SetBlockStatus marks arrivals, while FreeBlock and ScanTimeout give holds back.
 * Between BS_INIT and BS_OK the status works as a count of holds, so several sources can fetch the
 * same block. The end of the unbroken present run is kept in lastContinuous_, which decides
 * completion and where scans begin. An arriving block has to be marked before PutBuffer is called,
 * or completion goes unnoticed.
 */
#include "p2p/download/DownloadSegment.h"

#include "p2p/common/Clock.h"

#include <algorithm>
#include <cassert>

namespace mubix_p2p::detail {

// Block IDs count from the start of the file, not of the range. Begin 1500, length 1000 and block
// size 1024 give first block 1 and 3523 / 1024 - 1 = 2 blocks, so IDs 1 and 2.
DownloadSegment::DownloadSegment(int32_t begin, int32_t length, int32_t blockSize, IDownloadSegmentListener* listener)
    : begin_(begin)
    , length_(length)
    , firstBlockIndex_(begin / blockSize)
    , blockCount_((begin + length + blockSize - 1) / blockSize - begin / blockSize)
    , blockSize_(blockSize)
    , slot_(std::make_shared<SegmentListenerSlot>(listener))
{
    blocks_.resize(static_cast<size_t>(std::max(blockCount_, 0)));
    for (int32_t i = 0; i < blockCount_; ++i)
        blocks_[static_cast<size_t>(i)].blockId = firstBlockIndex_ + i;
}

// Also false once the segment is complete or failed, which turns the methods that check it into
// no-ops from then on.
bool DownloadSegment::InRange(int32_t id) const
{
    return !IsComplete() && !failed_ && id >= firstBlockIndex_ && id < firstBlockIndex_ + blockCount_;
}

bool DownloadSegment::IsNotOKBlock(int32_t index, bool includeInFlight) const
{
    const int32_t s = blocks_[static_cast<size_t>(index)].BlockStatus;
    if (s == BS_INIT)
        return true;
    if (s == BS_OK)
        return false;
    return includeInFlight;
}

bool DownloadSegment::GetBlockStatus(int32_t id, int32_t* status, common::TickCounter* timer) const
{
    if (!InRange(id))
        return false;
    const AtomicBlock& b = blocks_[static_cast<size_t>(id - firstBlockIndex_)];
    if (status)
        *status = b.BlockStatus;
    if (timer)
        *timer = b.timer;
    return true;
}

// Gives one span from the first missing block to the last, with present blocks in between
// included. With five blocks from ID 0 and only 0 and 4 present, start is 1024 and length 3072.
bool DownloadSegment::GetEntireNotOKRange(int64_t& start, int64_t& length) const
{
    start = length = -1;
    int32_t i = 0;
    while (i < blockCount_ && blocks_[static_cast<size_t>(i)].BlockStatus == BS_OK)
        ++i;
    // Also covers a segment without blocks, so back() below is not called on an empty vector.
    if (i == blockCount_)
        return false;
    start = static_cast<int64_t>(firstBlockIndex_ + i) * 1024;
    if (blocks_.back().BlockStatus == BS_OK) {
        int32_t j = blockCount_;
        while (j > i && blocks_[static_cast<size_t>(j - 1)].BlockStatus == BS_OK)
            --j;
        length = static_cast<int64_t>(j - i) * 1024;
    } else {
        // The last block is missing, so the span stops at the end of the range rather than at a
        // block border. The start can lie before begin_, because it is rounded down to a block.
        length = static_cast<int64_t>(begin_) + length_ - start;
    }
    return true;
}

// True while the first missing block lies in the first 200 blocks of the file and nobody has
// requested it.
bool DownloadSegment::ShouldStream() const
{
    if (IsComplete())
        return false;
    const int32_t id = GetFirstNotOKBlockID();
    return id < 200 && blocks_[static_cast<size_t>(id - firstBlockIndex_)].BlockStatus == BS_INIT;
}

// Returns whether the status changed. BS_OK is final, so a duplicate arrival returns false.
bool DownloadSegment::SetBlockStatus(int32_t id, int32_t status)
{
    if (!InRange(id))
        return false;
    AtomicBlock& b = blocks_[static_cast<size_t>(id - firstBlockIndex_)];
    const bool changed = b.BlockStatus != BS_OK && b.BlockStatus != status;
    if (changed)
        b.BlockStatus = status;
    // If blocks 10 and 11 lead the segment and 11 comes first, nothing moves. When 10 arrives,
    // lastContinuous_ becomes 10 and the loop carries it on to 11.
    if (status == BS_OK && changed
        && (id == lastContinuous_ + 1 || (lastContinuous_ == -1 && id == firstBlockIndex_))) {
        lastContinuous_ = id;
        while (lastContinuous_ + 1 < firstBlockIndex_ + blockCount_
               && blocks_[static_cast<size_t>(lastContinuous_ + 1 - firstBlockIndex_)].BlockStatus == BS_OK)
            ++lastContinuous_;
    }
    return changed;
}

bool DownloadSegment::PutBuffer(const unsigned char* data, int32_t size, int32_t id, SegmentEvents& events)
{
    if (!slot_->HasListener())
        return false;
    const int64_t b = static_cast<int64_t>(id) * 1024;
    // Cuts the block down to the requested range. For a range from 1500 to 2500, block 1 with 1024
    // bytes starts at 1024, so 476 bytes are skipped and 548 passed on. The event points into
    // data, which must stay valid until delivery.
    const int64_t start = std::max<int64_t>(b, begin_);
    const int64_t end = std::min<int64_t>(b + size, static_cast<int64_t>(begin_) + length_);
    if (end > start)
        events.push_back({slot_, SegmentListenerSlot::Event::Recv, data + (start - b), static_cast<int32_t>(end - start),
                          static_cast<int32_t>(start), DE_STOPPED});
    // Queued after the data so that the listener gets the last bytes before it hears of
    // completion.
    if (IsComplete())
        events.push_back({slot_, SegmentListenerSlot::Event::Complete, nullptr, 0, 0, DE_STOPPED});
    return true;
}

void DownloadSegment::StartTimer(AtomicBlock& block, uint32_t interval)
{
    // An interval of 0 restarts the timer with the interval it already has.
    if (interval != 0)
        block.timer.SetInterval(interval);
    block.timer.Start();
    block.startedAt = GetTickCount();
}

// Takes a hold only on an untouched block; one already in flight just has its timer restarted.
bool DownloadSegment::StartBlock(int32_t id, uint32_t interval)
{
    if (!InRange(id))
        return false;
    AtomicBlock& b = blocks_[static_cast<size_t>(id - firstBlockIndex_)];
    if (b.BlockStatus == BS_OK)
        return true;
    if (b.BlockStatus == BS_INIT)
        b.BlockStatus = BS_GETTING;
    StartTimer(b, interval);
    return true;
}

void DownloadSegment::Hold(AtomicBlock& b)
{
    // The counter stops short of BS_OK: a block never turns present without its bytes.
    if (b.BlockStatus < BS_OK - 1)
        ++b.BlockStatus;
}

// The block must be in flight, which both callers check. The timer is reset only when the last
// hold goes.
void DownloadSegment::Release(AtomicBlock& b)
{
    if (--b.BlockStatus == BS_INIT)
        b.timer.Reset();
}

int32_t DownloadSegment::FreeBlock(int32_t id)
{
    // Does not use InRange, so holds can still be given back after the segment has failed.
    if (id < firstBlockIndex_ || id >= firstBlockIndex_ + blockCount_)
        return 0;
    AtomicBlock& b = blocks_[static_cast<size_t>(id - firstBlockIndex_)];
    if (!InFlight(b.BlockStatus))
        return 0;
    Release(b);
    return b.BlockStatus;
}

// Decides whether a block in flight may be requested once more. With both flags off the answer is
// no.
bool DownloadSegment::CanRefetchBlock(const AtomicBlock& b, bool refetch, bool good) const
{
    assert(b.BlockStatus != BS_INIT && b.BlockStatus != BS_OK);
    const bool arrived = b.timer.HasArrival();
    if (refetch && b.BlockStatus == 1 && arrived)
        return true;
    // Without refetch, a good source may take over an expired block only near the front: with
    // lastContinuous_ at 40, up to ID 59.
    if (good && b.BlockStatus == 1 && arrived && b.blockId - lastContinuous_ <= 19)
        return true;
    if (refetch && good)
        return arrived || static_cast<uint32_t>(GetTickCount() - b.startedAt) >= 250;
    return false;
}

int32_t DownloadSegment::Scan(TBlockBuffer& buffer, int32_t maxCount, bool refetch, bool good, int32_t rtt)
{
    int32_t room = maxCount - buffer.count;
    int32_t added = 0;
    // A round trip of 100 gives 450 ms and one of 300 gives 800. The sum is made in 64 bits
    // because an unmeasured rtt is 2147483647, which would overflow in 32.
    const uint32_t interval =
        refetch ? 400u : (rtt <= 100 ? 450u : static_cast<uint32_t>(static_cast<int64_t>(rtt) + 500));
    for (int32_t i = GetFirstNotOKBlockID() - firstBlockIndex_; i < blockCount_ && room > 0; ++i) {
        AtomicBlock& b = blocks_[static_cast<size_t>(i)];
        if (b.BlockStatus == BS_OK || (b.BlockStatus != BS_INIT && !CanRefetchBlock(b, refetch, good)))
            continue;
        // Writes into the entry supplied by the caller, so the buffer needs at least maxCount
        // valid pointers.
        TBlock* entry = buffer.blocks[buffer.count];
        *entry = TBlock{b.blockId, BS_GETTING, 0};
        ++buffer.count;
        Hold(b);
        StartTimer(b, interval);
        --room;
        ++added;
    }
    return added;
}

// Finds the first run of wanted blocks, bridging gaps of up to two unwanted ones. With missing,
// missing, OK, OK, missing, OK, OK, OK it returns 5. When flag is false, blocks in flight count as
// unwanted.
int32_t DownloadSegment::ScanInSequence(bool flag, int32_t& first, int32_t& count) const
{
    first = -1;
    count = 0;
    int32_t s = GetFirstNotOKBlockID() - firstBlockIndex_;
    while (s < blockCount_) {
        const int32_t st = blocks_[static_cast<size_t>(s)].BlockStatus;
        if (st == BS_OK || (InFlight(st) && !flag))
            ++s;
        else
            break;
    }
    if (s >= blockCount_)
        return 0;
    int32_t i = s + 1;
    while (i < blockCount_) {
        if (IsNotOKBlock(i, flag))
            i += 1;
        else if (i + 1 < blockCount_ && IsNotOKBlock(i + 1, flag))
            i += 2;
        else if (i + 2 < blockCount_ && IsNotOKBlock(i + 2, flag))
            i += 3;
        else
            break;
    }
    count = i - s;
    first = firstBlockIndex_ + s;
    return count;
}

// Drops one hold per expired block, so a block held twice is still in flight afterwards.
int32_t DownloadSegment::ScanTimeout()
{
    int32_t expired = 0;
    for (AtomicBlock& b : blocks_) {
        if (InFlight(b.BlockStatus) && b.timer.HasArrival()) {
            Release(b);
            ++expired;
        }
    }
    return expired;
}

int32_t DownloadSegment::SetBlockHttpDownloading(int32_t first, int32_t count)
{
    const int32_t rel = first - firstBlockIndex_;
    // A range that sticks out of the segment is refused whole, before any block is touched.
    if (rel < 0 || rel + count > blockCount_)
        return -1;
    for (int32_t k = 0; k < count; ++k) {
        AtomicBlock& b = blocks_[static_cast<size_t>(rel + k)];
        if (b.BlockStatus == BS_OK)
            continue;
        Hold(b);
        // Later blocks get 30 ms more each, as they arrive later in one sequential answer: block 0
        // gets 1000 ms, block 10 gets 1300 and block 50 gets 2500.
        StartTimer(b, static_cast<uint32_t>(1000 + k * 1500 / 50));
    }
    return count;
}

// Only the first error is reported; later calls return false and queue nothing.
bool DownloadSegment::SetDownError(KDownErrorCode code, SegmentEvents& events)
{
    if (failed_)
        return false;
    failed_ = true;
    events.push_back({slot_, SegmentListenerSlot::Event::Failed, nullptr, 0, 0, code});
    return true;
}

bool DownloadSegment::Stop(SegmentEvents& events) { return IsComplete() ? true : SetDownError(DE_STOPPED, events); }

} // namespace mubix_p2p::detail
