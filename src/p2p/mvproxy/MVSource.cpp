#include "p2p/mvproxy/MVSource.h"

#include "p2p/common/Clock.h"
#include "p2p/common/StringUtil.h"
#include "p2p/mvproxy/MVSourceInfo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace mubix_p2p::detail {

int MVSource::Request::RealTail(int size) const
{
    // A requested end past the video is cut to its last byte.
    if (tail >= 0)
        return size >= 1 ? std::min(tail, size - 1) : tail;
    return size >= 1 ? size - 1 : -1;
}

MVSource::MVSource(communicate::Network* network, std::string sourceUrl, std::string mvHash, int size,
                   std::string mp3Hash, std::string sourceKey, std::string path, IMVDataExchange* exchange)
    : network_(network)
    , sourceUrl_(std::move(sourceUrl))
    , mvHash_(std::move(mvHash))
    , mp3Hash_(std::move(mp3Hash))
    , sourceKey_(std::move(sourceKey))
    , path_(std::move(path))
    , exchange_(exchange)
    , size_(size)
{
}

MVSource::~MVSource()
{
    // Registrations end first, waiting for a callback under way; then the file closes, and the
    // side file keeps what came since it was last written: a player may have had a fetch's last
    // bytes before the fetch's end was reported here.
    RemoveAllSafeCaller(this);
    common::AutoLocker hold(fileLock_);
    if (file_)
        CloseStream(false);
}

bool MVSource::IsSourceKey(const std::string& key) const { return common::ToLower(key) == common::ToLower(sourceKey_); }

bool MVSource::SetRequestHeaders(const communicate::HeaderList& headers)
{
    common::AutoLocker hold(requestLock_);
    if (headersTaken_)
        return true;
    headersTaken_ = true;
    for (const auto& [name, value] : headers)
        if (common::ToLower(name) == "user-agent")
            userAgent_ = value;
    return true;
}

bool MVSource::ReadInfo(bool forRequest)
{
    common::AutoLocker hold(fileLock_);
    return ReadInfoLocked(forRequest);
}

bool MVSource::ReadInfoLocked(bool forRequest)
{
    if (forRequest)
        closeTimer_.Reset();
    if (file_)
        return true;
    if (forRequest)
        status_ = 1;
    MVSourceInfo info(path_ + ".info");
    std::vector<MVSourceInfo::Range> ranges;
    int32_t size = -1;
    if (!info.Read(ranges, size))
        return false;
    auto file = std::make_unique<common::FileStream>(path_, false, false);
    if (!file->IsOpened()) {
        TraceAlways("video cache %s cannot be opened", path_.c_str());
        info.Delete();
        return false;
    }
    // Every range, not only the last: a side file's ranges need not come in order.
    const long length = file->GetSize();
    const auto pastFile = [length](const MVSourceInfo::Range& r) { return r.first + r.second > length; };
    if (length > size || std::any_of(ranges.begin(), ranges.end(), pastFile)) {
        TraceAlways("video cache %s does not fit its side file", path_.c_str());
        info.Delete();
        return false;
    }
    size_ = size;
    for (const auto& [s, n] : ranges)
        held_.AddRange(s, n);
    file_ = std::move(file);
    TouchFile(path_);
    // A start that an earlier run kept and that is not the video's is not served again.
    JudgeHeadLocked();
    if (!forRequest) {
        closeTimer_.SetInterval(3000);
        closeTimer_.Start();
    }
    return true;
}

bool MVSource::ProcessRequest(Request request)
{
    if (IsTimeout()) {
        // Given up on the origin, the source still serves what its cache holds: the request
        // hears of the held bytes it wants, then of the failure, and is not kept. The file
        // stays open for it until its session ends (BreakSession); the status stays failed.
        const int status = status_;
        ReadInfo(true);
        status_ = status;
        {
            common::AutoLocker deliver(deliveryLock_);
            AnnounceHeld(request);
        }
        if (exchange_)
            exchange_->OnDataValid(request.sessionId, -1, -1, *this);
        return true;
    }
    ReadInfo(true);
    {
        // What is held is reported and the request registered in one step against the fetches:
        // a piece written meanwhile is either among the held ranges read here or announced to
        // the request, never lost between the two (nor its size).
        common::AutoLocker deliver(deliveryLock_);
        AnnounceHeld(request);
        common::AutoLocker hold(requestLock_);
        requests_.emplace(request.sessionId, request);
        common::AutoLocker inner(processingLock_);
        changed_ = true;
    }
    CheckNextRequest();
    return true;
}

void MVSource::AnnounceHeld(const Request& request)
{
    const int size = size_;
    if (size > 0 && exchange_)
        exchange_->OnGetFileSize(request.sessionId, size);
    const int s = request.RealStart(), t = request.RealTail(size);
    if (t < 0 || t < s)
        return;
    std::vector<CBlockRanges::Range> present;
    int64_t waiting = 0;
    {
        common::AutoLocker hold(fileLock_);
        held_.MatchRange(s, t + 1 - s, present);
        waiting = WaitingHeadLocked();
    }
    for (const auto& [ps, pn] : present)
        if (exchange_ && ps >= waiting)
            exchange_->OnDataValid(request.sessionId, static_cast<int>(ps), static_cast<int>(pn), *this);
}

bool MVSource::HoldsFrom(int offset)
{
    common::AutoLocker hold(fileLock_);
    ReadInfoLocked(false);
    return file_ && held_.ValidLengthFrom(offset) > 0;
}

void MVSource::BreakSession(int64_t sessionId)
{
    bool none = false;
    {
        common::AutoLocker hold(requestLock_);
        requests_.erase(sessionId);
        none = requests_.empty();
    }
    if (none) {
        common::AutoLocker hold(fileLock_);
        closeTimer_.SetInterval(3000);
        closeTimer_.Start();
    }
}

bool MVSource::RemoveCacheIfIdle()
{
    // Under both locks: a request that comes meanwhile either finds the files gone and fetches
    // anew, or has opened the file, which is then left alone.
    common::AutoLocker requests(requestLock_);
    common::AutoLocker hold(fileLock_);
    if (!requests_.empty() || file_)
        return false;
    DeleteFile(path_);
    DeleteFile(path_ + ".info");
    return true;
}

bool MVSource::WriteFile(int offset, const unsigned char* data, int length)
{
    common::AutoLocker hold(fileLock_);
    if (!file_) {
        // Closed while nobody watched: bytes that are not in the file are never held.
        TraceAlways("video cache %s: a fetched piece came after the file closed", path_.c_str());
        return false;
    }
    // Held bytes are in the file at once: players are sent them from the file, and a complete
    // video may be moved any time.
    if (file_->WriteAt(offset, data, length) != length) {
        TraceAlways("video cache %s: a write failed (errno %d)", path_.c_str(), errno);
        return false;
    }
    AddHeld(offset, length);
    freshData_ = data;
    freshOffset_ = offset;
    freshLength_ = length;
    return true;
}

bool MVSource::MoveFromPipe(int offset, int pipe, int length)
{
    common::AutoLocker hold(fileLock_);
    if (!file_) {
        TraceAlways("video cache %s: a fetched piece came after the file closed", path_.c_str());
        return false;
    }
    loff_t at = offset;
    int moved = 0;
    while (moved < length) {
        const ssize_t n =
            splice(pipe, nullptr, file_->Descriptor(), &at, static_cast<size_t>(length - moved), SPLICE_F_MOVE);
        if (n > 0)
            moved += static_cast<int>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    if (moved < length) {
        // What splice did not move (a file system that takes none) is copied through memory.
        std::vector<unsigned char> rest(static_cast<size_t>(length - moved));
        const ssize_t got = read(pipe, rest.data(), rest.size());
        if (got != static_cast<ssize_t>(rest.size())
            || file_->WriteAt(offset + moved, rest.data(), static_cast<long>(got)) != got) {
            TraceAlways("video cache %s: a write failed (errno %d)", path_.c_str(), errno);
            return false;
        }
    }
    AddHeld(offset, length);
    return true;
}

void MVSource::AddHeld(int offset, int length)
{
    if (infoTimer_.NotStarted()) {
        infoTimer_.SetInterval(3000);
        infoTimer_.Start();
    }
    held_.AddRange(offset, length);
}

void MVSource::ForgetFreshPiece()
{
    common::AutoLocker hold(fileLock_);
    freshData_ = nullptr;
    freshLength_ = 0;
}

void MVSource::NotifyDataComing(int start, int length)
{
    struct Notice {
        int64_t id;
        int start;
        int length;
    };
    std::vector<Notice> notices;
    {
        common::AutoLocker hold(requestLock_);
        if (start < 0) {
            for (const auto& [id, r] : requests_)
                notices.push_back({id, -1, -1});
            requests_.clear();
        } else {
            const int size = size_;
            const int last = start + length - 1;
            for (const auto& [id, r] : requests_) {
                const int rs = r.RealStart();
                const int rt = r.RealTail(size);
                const int from = std::max(start, rs);
                const int to = rt >= 0 ? std::min(last, rt) : last;
                if (to >= from)
                    notices.push_back({id, from, to + 1 - from});
            }
        }
    }
    if (exchange_)
        for (const Notice& n : notices)
            exchange_->OnDataValid(n.id, n.start, n.length, *this);
}

void MVSource::Check()
{
    CheckNextRequest();
    common::AutoLocker hold(fileLock_);
    // An accepted answer's side file is written here once its first piece is held: the fetch's
    // worker sends the player that piece first.
    if (infoTimer_.HasArrival() || (infoPending_ && !held_.IsEmpty2()))
        WriteInfo();
    if (closeTimer_.HasArrival()) {
        closeTimer_.Reset();
        CloseStream(false);
    }
}

bool MVSource::WriteInfo()
{
    infoTimer_.Reset();
    infoPending_ = false;
    if (size_ <= 0)
        return false;
    MVSourceInfo info(path_ + ".info");
    info.SetFileSize(size_);
    std::vector<CBlockRanges::Range> ranges;
    held_.GetRanges(ranges);
    const bool written = info.Write(ranges);
    if (!written)
        TraceAlways("video side file %s.info cannot be written", path_.c_str());
    return written;
}

void MVSource::CloseStream(bool afterError)
{
    if (!afterError && (infoTimer_.IsStarted() || infoPending_))
        WriteInfo();
    // A file made while the origin was asked, for an answer that never came, holds nothing and
    // has no side file: it is not left behind.
    const bool unused =
        file_ && held_.IsEmpty2() && file_->GetSize() == 0 && access((path_ + ".info").c_str(), F_OK) != 0;
    file_.reset();
    if (unused && !DeleteFile(path_))
        TraceAlways("video cache %s: an empty file cannot be removed", path_.c_str());
    held_.Clear();
    infoTimer_.Reset();
    infoPending_ = false;
}

bool MVSource::CreateNewStream()
{
    auto file = std::make_unique<common::FileStream>(path_, false, true);
    if (!file->IsOpened())
        return false;
    file_ = std::move(file);
    return true;
}

int MVSource::Read(int offset, void* buffer, int size)
{
    common::AutoLocker hold(fileLock_);
    if (!file_)
        return -1;
    int n = static_cast<int>(std::min<int64_t>(held_.ValidLengthFrom(offset), size));
    if (n < 1)
        return -1;
    if (freshData_ && offset >= freshOffset_ && offset < freshOffset_ + freshLength_) {
        n = std::min(n, freshOffset_ + freshLength_ - offset);
        std::memcpy(buffer, freshData_ + (offset - freshOffset_), static_cast<size_t>(n));
        return n;
    }
    file_->SetPosition(offset);
    const long got = file_->Read(buffer, n);
    if (got < n && file_->IsError()) {
        TraceAlways("video cache %s: a read failed", path_.c_str());
        CloseStream(true);
    }
    return static_cast<int>(got);
}

int MVSource::HeldLength(int offset, int size)
{
    common::AutoLocker hold(fileLock_);
    if (!file_)
        return -1;
    return static_cast<int>(std::min<int64_t>(held_.ValidLengthFrom(offset), size));
}

bool MVSource::IsFresh(int offset)
{
    common::AutoLocker hold(fileLock_);
    return freshData_ && offset >= freshOffset_ && offset < freshOffset_ + freshLength_;
}

int MVSource::DuplicateDescriptor()
{
    common::AutoLocker hold(fileLock_);
    if (!file_)
        return -1;
    const int descriptor = fcntl(file_->Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (descriptor == -1)
        TraceAlways("video cache %s: its descriptor cannot be copied: errno %d", path_.c_str(), errno);
    return descriptor;
}

int64_t MVSource::GetDownloadSize()
{
    common::AutoLocker hold(fileLock_);
    ReadInfoLocked(false);
    std::vector<CBlockRanges::Range> ranges;
    held_.GetRanges(ranges);
    int64_t sum = 0;
    for (const auto& r : ranges)
        sum += r.second;
    return sum;
}

int MVSource::GetSpaceNeedMore()
{
    const int size = size_;
    if (size <= 0)
        return 26214400;
    common::AutoLocker hold(fileLock_);
    if (!file_)
        return size;
    return size - static_cast<int>(file_->GetSize());
}

bool MVSource::HasWrittenContent()
{
    common::AutoLocker hold(fileLock_);
    return !held_.IsEmpty2();
}

bool MVSource::IsAlreadyComplete()
{
    common::AutoLocker hold(fileLock_);
    ReadInfoLocked(false);
    const int size = size_;
    if (size <= 0 || !file_)
        return false;
    if (held_.ValidLengthFrom(0) < size)
        return false;
    CloseStream(false);
    return true;
}

int MVSource::GetProcessingCount()
{
    common::AutoLocker hold(processingLock_);
    return static_cast<int>(processings_.size());
}

int MVSource::GetRequestCount()
{
    common::AutoLocker hold(requestLock_);
    return static_cast<int>(requests_.size());
}

} // namespace mubix_p2p::detail
