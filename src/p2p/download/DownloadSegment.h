/*
 * Declares the block bookkeeping for one requested byte range, used by peer requests and origin
 * requests alike. Callers pick blocks through the scan methods, mark arrivals with SetBlockStatus
 * and pass the bytes on with PutBuffer, and the listener hears of it through the queued events.
 * Most methods take block IDs that count from the start of the file, while the vector inside is
 * indexed from firstBlockIndex_.
 */
#pragma once

#include "p2p/common/TickCounter.h"
#include "p2p/download/BlockTable.h"
#include "p2p/download/SegmentListenerSlot.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mubix_p2p::detail {

// One byte range a client asked for, with the state of every 1024-byte block it touches. Not
// thread-safe: the file holds its segment lock around every call. Listener events are appended
// to the caller's list and delivered once that lock is released.
class DownloadSegment {
public:
    // The fields are plain integers and rely on the file's segment lock.
    struct AtomicBlock {
        int32_t blockId = -1;
        // BS_INIT is untouched and BS_OK present; values in between count the requests that hold
        // the block.
        int32_t BlockStatus = BS_INIT;
        common::TickCounter timer;
        uint32_t startedAt = 0; // when the timer was last started
    };

    DownloadSegment(int32_t begin, int32_t length, int32_t blockSize, IDownloadSegmentListener* listener);

    // With first block 10 and 4 blocks, true when lastContinuous_ reaches 13.
    bool IsComplete() const { return lastContinuous_ + 1 == firstBlockIndex_ + blockCount_; }
    bool IsFailed() const { return failed_; }
    bool InRange(int32_t blockId) const;
    bool Before(const DownloadSegment& o) const { return begin_ < o.begin_; }
    // Compares in 64 bits, so an oversized begin or length cannot match by being cut short.
    bool IsSame(int64_t begin, int64_t length, int32_t blockSize) const
    {
        return begin == begin_ && length == length_ && blockSize == blockSize_;
    }
    int32_t GetBegin() const { return begin_; }
    int32_t GetFirstBlockIndex() const { return firstBlockIndex_; }
    int32_t GetBlocksCount() const { return blockCount_; }
    const std::shared_ptr<SegmentListenerSlot>& GetListenerSlot() const { return slot_; }
    // An origin request for this range is under way.
    bool HasHttpSource() const { return usingHttp_; }
    void SetUsingHttpSource(bool on) { usingHttp_ = on; }

    // On a complete segment this is one past the last block, so check IsComplete before using it
    // as an index.
    int32_t GetFirstNotOKBlockID() const { return lastContinuous_ == -1 ? firstBlockIndex_ : lastContinuous_ + 1; }
    // Takes an index relative to the segment, not a block ID.
    bool IsNotOKBlock(int32_t index, bool includeInFlight) const;
    bool GetBlockStatus(int32_t blockId, int32_t* status, common::TickCounter* timer) const;
    bool GetEntireNotOKRange(int64_t& start, int64_t& length) const;
    bool ShouldStream() const;

    bool SetBlockStatus(int32_t blockId, int32_t status);
    bool PutBuffer(const unsigned char* data, int32_t size, int32_t blockId, SegmentEvents& events);
    bool StartBlock(int32_t blockId, uint32_t interval);
    int32_t FreeBlock(int32_t blockId);
    int32_t Scan(TBlockBuffer& buffer, int32_t maxCount, bool refetch, bool good, int32_t rtt);
    int32_t ScanInSequence(bool includeInFlight, int32_t& firstBlockId, int32_t& count) const;
    int32_t ScanTimeout();
    int32_t SetBlockHttpDownloading(int32_t firstBlockId, int32_t count);
    bool CanRefetchBlock(const AtomicBlock& block, bool refetch, bool good) const;
    bool SetDownError(KDownErrorCode code, SegmentEvents& events);
    bool Stop(SegmentEvents& events);

private:
    static bool InFlight(int32_t status) { return status != BS_INIT && status != BS_OK; }
    static void Hold(AtomicBlock& block);
    void Release(AtomicBlock& block);
    static void StartTimer(AtomicBlock& block, uint32_t interval);

    std::vector<AtomicBlock> blocks_;
    int32_t begin_;
    int32_t length_;
    int32_t firstBlockIndex_;
    int32_t blockCount_;
    int32_t blockSize_;
    // Queued events share ownership, so the slot outlives the segment until they are delivered.
    std::shared_ptr<SegmentListenerSlot> slot_;
    bool failed_ = false;
    // ID of the last block in the unbroken present run from the segment's start, or -1 while the
    // first block is missing.
    int32_t lastContinuous_ = -1;
    bool usingHttp_ = false;
};

} // namespace mubix_p2p::detail
