// How an MV source fills its cache file: which range to fetch next, the range requests to the
// origin (processings), their replies, and the failure count with its back-off.
#include "p2p/common/Clock.h"
#include "p2p/communicate/Network.h"
#include "p2p/mvproxy/MVSource.h"

#include <algorithm>

namespace mubix_p2p::detail {

namespace {
constexpr int kNearEnough = 51200; // a fetch within 50 KiB of a wanted byte will reach it
// An answer brings the video on only once this much of it is written, or its whole range: an
// origin that accepts every request and then cuts it after a few bytes, or sends none, would
// otherwise clear the failure count with each answer and be asked again without end.
constexpr int kProgressBytes = 64 * 1024;
}

bool MVSource::IsTimeout()
{
    common::AutoLocker hold(processingLock_);
    if (status_ == 6 && network_ && network_->IsNetworkOnline()) {
        TraceAlways("MVSource reset from online");
        status_ = 1;
        failures_ = 0;
        return false;
    }
    return failures_ >= failureLimit_;
}

void MVSource::SetFailed(bool hard)
{
    const bool offline = network_ && !network_->IsNetworkOnline();
    common::AutoLocker hold(processingLock_);
    if (hard)
        failures_ = failures_ >= failureLimit_ ? failures_ + 1 : failureLimit_ + 1;
    else
        ++failures_;
    if (offline) {
        status_ = 6;
        failures_ = failureLimit_ + 1;
    } else if (failures_ >= failureLimit_ && status_ == 1) {
        status_ = 5;
    }
    retryTimer_.SetInterval(static_cast<uint32_t>(((failures_ - 1) * 25 + 5) * 1000));
    retryTimer_.Start();
}

void MVSource::SetSuccess()
{
    common::AutoLocker hold(processingLock_);
    failures_ = 0;
    retryTimer_.Reset();
}

void MVSource::CheckNextRequest()
{
    if (IsTimeout()) {
        FailAllRequests();
        return;
    }
    if (!CanCreateNewProcessing())
        return;
    int start = -1, tail = -1;
    if (GetNextRequestRange(start, tail))
        CreateNewProcessing(start, tail);
}

bool MVSource::CanCreateNewProcessing()
{
    const int requests = GetRequestCount();
    common::AutoLocker hold(processingLock_);
    if (retryTimer_.NotArrival() || static_cast<int>(processings_.size()) >= requests)
        return false;
    const bool was = changed_;
    changed_ = false;
    return was;
}

bool MVSource::GetNextRequestRange(int& start, int& tail)
{
    const int size = size_;
    common::AutoLocker hold(requestLock_);
    for (const auto& [id, r] : requests_) {
        int s = r.RealStart(), t = r.RealTail(size);
        if (t >= 0) {
            if (t < s)
                continue;
            std::vector<CBlockRanges::Range> missing;
            {
                common::AutoLocker file(fileLock_);
                held_.MatchInvalidRange(s, t + 1 - s, missing);
            }
            if (missing.empty())
                continue;
            s = static_cast<int>(missing.front().first);
            t = static_cast<int>(missing.front().first + missing.front().second - 1);
        }
        if (CheckRangeIsProcessing(s, t))
            continue;
        if (s == 0 && (t == -1 || t + 1 == size)) {
            start = tail = -1;
        } else {
            start = s;
            tail = t;
        }
        return true;
    }
    return false;
}

bool MVSource::CheckRangeIsProcessing(int s, int t)
{
    const int size = size_;
    common::AutoLocker hold(processingLock_);
    if (size <= 0)
        return !processings_.empty();
    if (t < 0)
        return true;
    return std::any_of(processings_.begin(), processings_.end(), [&](const Processing& p) {
        return p.RealStart() <= s && s <= p.RealTail(size) && p.ReceivingIndex() >= s - kNearEnough;
    });
}

bool MVSource::CreateNewProcessing(int start, int tail)
{
    const auto serial = static_cast<uint32_t>(serials_.Inc(1));
    {
        common::AutoLocker hold(processingLock_);
        processings_.push_back({start, tail, serial, 0});
    }
    communicate::THttpStreamReply* reply = CreateReply(start, tail, serial, 0);
    communicate::HeaderList headers;
    {
        common::AutoLocker hold(requestLock_);
        if (!userAgent_.empty())
            headers.emplace_back("User-Agent", userAgent_);
    }
    if (network_ && network_->NonblockingHttpRequest(sourceUrl_, reply, headers)) {
        // The cache file is made while the origin answers: the player's first bytes then wait
        // for the answer alone. Left empty when the answer is refused, it is removed as the
        // stream closes.
        common::AutoLocker hold(fileLock_);
        if (!file_ && !CreateNewStream())
            TraceAlways("video cache %s cannot be created yet", path_.c_str());
        return true;
    }
    if (!network_) {
        reply->AddRef();
        reply->Release();
    }
    TraceAlways("video %s: the range request %d-%d could not be started", sourceKey_.c_str(), start, tail);
    RemoveProcessing(serial, true);
    SetFailed(true);
    status_ = network_ && !network_->IsNetworkOnline() ? 6 : 2;
    return false;
}

bool MVSource::IsWildProcessing(int start, int position, int tail)
{
    const int size = size_;
    if (size <= 0)
        return false;
    common::AutoLocker hold(requestLock_);
    for (const auto& [id, r] : requests_) {
        const int rs = r.RealStart(), rt = r.RealTail(size);
        if (rt < 0 || rt < rs)
            continue;
        std::vector<CBlockRanges::Range> missing;
        {
            common::AutoLocker file(fileLock_);
            held_.MatchInvalidRange(rs, rt + 1 - rs, missing);
        }
        if (missing.empty())
            continue;
        const int b = static_cast<int>(missing.front().first);
        if (start <= b && b <= tail && b - kNearEnough <= position)
            return false;
    }
    return true;
}

bool MVSource::MatchFileSize(uint32_t serial, int status, int contentLength, int totalSize)
{
    if (status == 206) {
        size_ = totalSize > 0 ? totalSize : size_.load();
        return totalSize > 0;
    }
    common::AutoLocker hold(processingLock_);
    for (const Processing& p : processings_) {
        if (p.serial == serial && p.start == -1 && contentLength > 0) {
            size_ = contentLength;
            return true;
        }
    }
    return false;
}

int MVSource::DealHttpStreamValid(int64_t, communicate::KNetworkError error, int status, int contentLength,
                                  int totalSize, unsigned long context, bool& remove)
{
    const auto serial = static_cast<uint32_t>(context);
    bool accepted = false, hard = false;
    int processingStart = -1;
    {
        common::AutoLocker hold(processingLock_);
        for (const Processing& p : processings_)
            if (p.serial == serial)
                processingStart = p.start;
    }
    if (error == communicate::NE_OK && status / 100 == 2) {
        if (status == 200 && processingStart > 0) {
            // An origin that ignores the range sends the file from byte 0: never written at
            // the range's start.
            TraceAlways("video %s: 200 to a range request from %d refused", sourceKey_.c_str(), processingStart);
        } else if (size_ <= 0) {
            common::AutoLocker deliver(deliveryLock_);
            MatchFileSize(serial, status, contentLength, totalSize);
            std::vector<int64_t> ids;
            {
                common::AutoLocker hold(requestLock_);
                for (const auto& [id, r] : requests_)
                    ids.push_back(id);
            }
            if (exchange_)
                for (int64_t id : ids)
                    exchange_->OnGetFileSize(id, size_);
            accepted = true;
        } else if ((status == 200 && contentLength != size_) || (status == 206 && totalSize != size_)) {
            TraceAlways("video %s: the origin's size does not match %d", sourceKey_.c_str(), size_.load());
            status_ = 4;
            hard = true;
        } else {
            accepted = true;
        }
        if (accepted) {
            common::AutoLocker hold(fileLock_);
            if (!file_ && !CreateNewStream()) {
                accepted = false;
                hard = true;
            } else {
                // Written by the next pass of the network thread once a piece is held: the
                // player's first bytes do not wait for it.
                infoPending_ = true;
            }
        }
        if (!accepted && hard && status_ != 4) {
            TraceAlways("video cache %s cannot be created", path_.c_str());
            FailAllRequests();
            status_ = 3;
        }
    } else {
        TraceAlways("video %s: origin answer refused, error %d, status %d", sourceKey_.c_str(), error, status);
        common::AutoLocker hold(fileLock_);
        if (file_)
            file_->Flush();
    }
    if (accepted)
        return 0; // a success once its bytes come (TakePiece), not for its status line alone
    remove = true;
    SetFailed(hard);
    RemoveProcessing(serial, false);
    return -1;
}

int MVSource::DealHttpStream(int, const unsigned char* data, int length, int, int64_t, unsigned long context,
                             bool& remove)
{
    return TakePiece(context, length, remove, [&](int at, int n) { return WriteFile(at, data, n); });
}

int MVSource::DealHttpStreamPipe(int, int pipe, int length, int, int64_t, unsigned long context, bool& remove)
{
    return TakePiece(context, length, remove, [&](int at, int n) { return MoveFromPipe(at, pipe, n); });
}

int MVSource::TakePiece(unsigned long context, int length, bool& remove, const std::function<bool(int, int)>& write)
{
    const auto serial = static_cast<uint32_t>(context);
    if (length >= 1) {
        bool found = false, progressed = false;
        int p = 0, start = 0, tail = -1;
        {
            common::AutoLocker hold(processingLock_);
            for (Processing& pr : processings_) {
                if (pr.serial == serial) {
                    found = true;
                    p = pr.ReceivingIndex();
                    start = pr.RealStart();
                    tail = pr.RealTail(size_);
                    progressed = pr.received < kProgressBytes && pr.received + length >= kProgressBytes;
                    pr.received += length;
                }
            }
        }
        if (found) {
            // Bytes past the range asked for (past the video's end for the whole video) are not
            // written: an origin whose length lies has no say over the rest of the file.
            const int n = tail >= 0 ? std::min(length, tail + 1 - p) : length;
            const bool wild = IsWildProcessing(start, p, tail);
            const Delivery delivery = n > 0 ? Deliver(p, n, write) : Delivery::Written;
            if (delivery == Delivery::Unwritten) {
                // A cache that takes no bytes is a failure of the source: its players are turned
                // to the origin rather than fetched for again and again.
                SetFailed(true);
            } else if (delivery == Delivery::NotTheVideo) {
                // An answer that is not the video is refused like any broken one: counted, and
                // asked again after the pause.
                SetFailed(false);
            } else {
                const bool whole = tail >= 0 && p + n == tail + 1;
                if (progressed || whole)
                    SetSuccess();
                if (!wild && n == length && !whole)
                    return -2;
                if (whole) {
                    // Everything asked for is in: the answer ends here, whatever its length said.
                    common::AutoLocker hold(fileLock_);
                    WriteInfo();
                }
            }
        }
    } else {
        EndProcessing(serial, length < 0);
        common::AutoLocker hold(fileLock_);
        WriteInfo();
    }
    RemoveProcessing(serial, false);
    remove = true;
    return -1;
}

MVSource::Delivery MVSource::Deliver(int offset, int length, const std::function<bool(int, int)>& write)
{
    common::AutoLocker deliver(deliveryLock_);
    if (!write(offset, length)) {
        ForgetFreshPiece();
        return Delivery::Unwritten;
    }
    const Head head = CheckHead(offset);
    // A start still too short to judge is told with the piece that completes it.
    if (head == Head::Fits)
        NotifyDataComing(0, offset + length);
    else if (head == Head::Elsewhere)
        NotifyDataComing(offset, length);
    ForgetFreshPiece();
    return head == Head::Broken ? Delivery::NotTheVideo : Delivery::Written;
}

// The answer's body ended: one that broke off, or that ended short of its range (a length that
// lies, an empty body), is a failure like any refused answer, counted and waited for.
void MVSource::EndProcessing(uint32_t serial, bool broken)
{
    bool failed = false;
    {
        common::AutoLocker hold(processingLock_);
        for (const Processing& pr : processings_) {
            if (pr.serial != serial)
                continue;
            const int tail = pr.RealTail(size_);
            // With every byte asked for in, how the connection ended does not matter.
            const bool cutShort = tail >= 0 ? pr.ReceivingIndex() < tail + 1 : pr.received == 0;
            failed = cutShort || (broken && tail < 0);
            if (failed)
                TraceAlways("video %s: an answer ended after %d bytes%s", sourceKey_.c_str(), pr.received,
                            broken ? ", broken off" : ", short of its range");
        }
    }
    if (failed)
        SetFailed(false);
}

void MVSource::RemoveProcessing(unsigned long serial, bool withRegistration)
{
    bool removed = false;
    {
        common::AutoLocker hold(processingLock_);
        changed_ = true;
        auto it = std::find_if(processings_.begin(), processings_.end(),
                               [&](const Processing& p) { return p.serial == serial; });
        if (it != processings_.end()) {
            processings_.erase(it);
            removed = true;
        }
    }
    if (removed && withRegistration)
        RemoveSafeCaller(this, serial);
}

} // namespace mubix_p2p::detail
