// The HTTP origin of a file: the back-off, the scheduling of range requests over the segments,
// the queue of origin events and the extra byte budget.
#include "p2p/common/Clock.h"
#include "p2p/communicate/Network.h"
#include "p2p/download/DownloadFile.h"

#include <algorithm>

namespace mubix_p2p::detail {

void DownloadFile::HttpTimeout::TimeoutOnce()
{
    ++count;
    if (count <= 3)
        return;
    timer.SetInterval(count <= 10 ? 3000 : count <= 15 ? 5000 : count < 20 ? 10000 : 60000);
    timer.Start();
}

void DownloadFile::QueueHttpEvent(HttpStreamData event)
{
    {
        common::AutoLocker hold(httpEventsLock_);
        httpEvents_.push_back(std::move(event));
    }
    if (provider_)
        provider_->WakeManager();
}

void DownloadFile::OnBlockBuffer(int32_t blockId, const unsigned char* data, int32_t size, int32_t peerId)
{
    if (!data || size <= 0)
        return;
    {
        // Blocks that follow the last queued whole blocks of the same request join them: one
        // buffer per run rather than one per block.
        common::AutoLocker hold(httpEventsLock_);
        if (!httpEvents_.empty()) {
            HttpStreamData& last = httpEvents_.back();
            const auto held = static_cast<int64_t>(last.bytes.size());
            if (last.isData && last.peerId == peerId && held % 1024 == 0 && last.blockId + held / 1024 == blockId) {
                last.bytes.insert(last.bytes.end(), data, data + size);
                return; // the manager was woken for the run's first block
            }
        }
    }
    HttpStreamData e;
    e.peerId = peerId;
    e.isData = true;
    e.blockId = blockId;
    e.bytes.assign(data, data + size);
    QueueHttpEvent(std::move(e));
}

void DownloadFile::OnBroken(int32_t peerId, int64_t value, int32_t firstBlock)
{
    QueueHttpEvent(HttpStreamData{peerId, value, false, firstBlock, {}, false});
}

void DownloadFile::OnFinished(int32_t peerId, int64_t value, int32_t firstBlock)
{
    QueueHttpEvent(HttpStreamData{peerId, value, false, firstBlock, {}, true});
}

HttpDownloadSource* DownloadFile::GetHttpDownloadSource()
{
    if (httpTimeout_.IsTimeoutWaiting())
        return nullptr;
    // An origin that keeps failing is given one connection only.
    const size_t allowed = httpTimeout_.LastTimeoutCount() > 2 ? 1 : 3;
    common::AutoLocker hold(statsLock_);
    for (size_t i = 0; i < httpSources_.size() && i < allowed; ++i)
        if (httpSources_[i]->IsWait())
            return httpSources_[i].get();
    if (httpSources_.size() >= allowed)
        return nullptr;
    auto source = std::make_unique<HttpDownloadSource>(GetFileHash(), static_cast<int32_t>(httpSources_.size()) + 2,
                                                       fileSize_);
    source->SetDataReceiver(this);
    httpSources_.push_back(std::move(source));
    return httpSources_.back().get();
}

bool DownloadFile::RequestHttpSource(HttpDownloadSource* source)
{
    // The origin URL is read before any caller takes the segment lock (lock order).
    const std::string& url = requestUrl_;
    if (!source || url.empty() || !network_)
        return false;
    communicate::THttpStreamReply* reply = source->CreateReply();
    if (!reply)
        return false;
    return network_->NonblockingHttpRequest(url, reply, {});
}

void DownloadFile::CheckSegments()
{
    HttpDownloadSource* source = GetHttpDownloadSource();
    if (!source)
        return;
    const bool peersDownloading = sources_->GetDownSourceCount() > 0;
    requestUrl_ = GetCloudURL();
    common::AutoLocker hold(segmentLock_);
    for (DownloadSegment& s : segments_) {
        s.ScanTimeout();
        // One origin request per range at a time: blocks of a running request that go overdue
        // are left to the peers (or to the range's next request once this one has ended).
        if (s.HasHttpSource() || httpTimeout_.IsTimeoutWaiting())
            continue;
        // While peers download and nothing asks for more speed, the origin only brings the head
        // of the file, where playback starts.
        if (extraBudget_ < 1 && urgentPlayPos_ < 0 && peersDownloading
            && !(s.GetFirstBlockIndex() < 200 && s.ShouldStream()))
            continue;
        if (!(extraBudget_ > 0 || canReadBlockCount_ > 0))
            continue;
        int32_t first = -1, count = 0;
        if (urgentPlayPos_ >= 0 || s.ScanInSequence(false, first, count) == 0)
            s.ScanInSequence(true, first, count);
        if (count == 0)
            continue;
        // The run is asked for whole, on one connection.
        source->SetBlocks(first, count, first + count == blockCount_);
        if (!RequestHttpSource(source)) {
            TraceAlways("file %d: origin request for blocks %d+%d not sent", fileId_, first, count);
            source->ClearBlocks();
            httpTimeout_.TimeoutOnce();
        } else {
            s.SetUsingHttpSource(true);
            s.SetBlockHttpDownloading(first, count);
            if (extraBudget_ < 1)
                canReadBlockCount_ -= count;
            else
                extraBudget_ -= count * 1024;
        }
        return; // at most one origin request a pass
    }
}

void DownloadFile::CheckHttpStreamData()
{
    std::vector<HttpStreamData> events;
    {
        common::AutoLocker hold(httpEventsLock_);
        events.swap(httpEvents_);
    }
    for (HttpStreamData& e : events) {
        if (e.isData) {
            const auto total = static_cast<int32_t>(e.bytes.size());
            for (int32_t at = 0; at < total; at += 1024)
                BlockBuffer(nullptr, e.peerId, e.blockId + at / 1024, e.bytes.data() + at, std::min(1024, total - at));
            httpTimeout_.Success();
            continue;
        }
        common::AutoLocker hold(statsLock_);
        for (auto& h : httpSources_) {
            if (h->GetPeerID() != e.peerId)
                continue;
            if (!e.finished) {
                int32_t first = -1, count = 0;
                if (h->GetNotOKBlocks(first, count) && first >= 0) {
                    FreeHttpBlocks(first, count);
                    if (count > 0) {
                        httpTimeout_.TimeoutOnce();
                        if (httpTimeout_.IsTimeoutWaiting()) {
                            urgentPlayPos_ = -1;
                            extraBudget_ = 0;
                        }
                    }
                }
            } else {
                FreeSegmentHttpFlag(e.blockId);
            }
            h->ResponseOver(e.finished, e.blockId);
        }
    }
}

void DownloadFile::FreeHttpBlocks(int32_t first, int32_t count)
{
    common::AutoLocker hold(segmentLock_);
    for (DownloadSegment& s : segments_) {
        if (!s.InRange(first))
            continue;
        s.SetUsingHttpSource(false);
        for (int32_t id = first; id < first + count; ++id)
            s.FreeBlock(id);
    }
}

void DownloadFile::FreeSegmentHttpFlag(int32_t blockId)
{
    common::AutoLocker hold(segmentLock_);
    for (DownloadSegment& s : segments_)
        if (s.InRange(blockId))
            s.SetUsingHttpSource(false);
}

int32_t DownloadFile::GetMinSpeed() const
{
    const int32_t fromProvider = provider_ ? provider_->GetMinDownloadSpeed() : 0;
    int32_t m = fromProvider > 0 ? fromProvider : 102400;
    if (speedLimit_ >= 0)
        m = std::min(m, speedLimit_ * 1024);
    return m;
}

void DownloadFile::CalcAdditionalSpeed()
{
    if (httpTimeout_.IsTimeoutWaiting() || !average_->IsFullCircular()) {
        extraBudget_ = 0;
        return;
    }
    const int64_t m = GetMinSpeed();
    const int64_t a = average_->GetAverage();
    extraBudget_ = a >= 0 && a < m ? static_cast<int32_t>(m - a) : 0;
}

void DownloadFile::CheckPlayBuffer()
{
    int64_t start = -1, length = -1;
    if (!GetSegmentsNotOKRange(start, length) || start < 0 || length < 0)
        return;
    if (urgentPlayPos_ >= 0 && urgentPlayPos_ < start)
        urgentPlayPos_ = -1;
    int32_t position = -1, len = -1;
    if (provider_ && provider_->QueryPlayBuffer(GetCloudURL(), position, len) && position >= 0 && len >= 0
        && start <= std::min<int64_t>(static_cast<int64_t>(position) + len, fileSize_))
        urgentPlayPos_ = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(position) + 2LL * len, fileSize_));
}

} // namespace mubix_p2p::detail
