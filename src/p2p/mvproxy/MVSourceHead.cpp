// How an MV source keeps its cache's start true to the video: bytes at the start are told to
// players only once they begin as a video does, and a start that does not is dropped, so that
// an origin's broken answer is never played first again, in this run or a later one.
#include "p2p/common/Clock.h"
#include "p2p/mvproxy/MVSource.h"
#include "p2p/mvproxy/VideoHead.h"

#include <unistd.h>

namespace mubix_p2p::detail {

MVSource::Head MVSource::CheckHead(int offset)
{
    common::AutoLocker hold(fileLock_);
    const int64_t run = held_.ValidLengthFrom(0);
    // A piece past the start, or after a gap that the start's run does not reach, is not part
    // of the start.
    if (offset >= VideoHead::NeededFor(size_) || offset >= run)
        return Head::Elsewhere;
    return JudgeHeadLocked();
}

MVSource::Head MVSource::JudgeHeadLocked()
{
    const int need = VideoHead::NeededFor(size_);
    if (!file_ || held_.ValidLengthFrom(0) < need)
        return Head::Waiting;
    unsigned char head[VideoHead::kLength] = {};
    if (pread(file_->Descriptor(), head, static_cast<size_t>(need), 0) != need) {
        TraceAlways("video cache %s: its start cannot be read", path_.c_str());
        DropHeadLocked();
        return Head::Broken;
    }
    if (VideoHead::BeginsAsVideo(head, need, size_))
        return Head::Fits;
    TraceAlways("video cache %s does not begin as a video", path_.c_str());
    DropHeadLocked();
    return Head::Broken;
}

void MVSource::DropHeadLocked()
{
    std::vector<CBlockRanges::Range> ranges;
    held_.GetRanges(ranges);
    held_.Clear();
    for (const auto& [start, length] : ranges) {
        if (start == 0)
            TraceAlways("video cache %s: its first %lld bytes are dropped and fetched again", path_.c_str(),
                        static_cast<long long>(length));
        else
            held_.AddRange(start, length);
    }
    WriteInfo();
}

int64_t MVSource::WaitingHeadLocked() const
{
    const int64_t run = held_.ValidLengthFrom(0);
    return run < VideoHead::NeededFor(size_) ? run : 0;
}

} // namespace mubix_p2p::detail
