/*
 * Keeps the table of download files and drives them from one manager thread. New files enter
 * fresh_ and are moved to active_ at the top of the thread's loop; peer commands are copied into a
 * bounded queue by the network's callbacks and handled on the manager thread, which finds their
 * file by hash. Application calls find theirs by URL. The thread runs only after Start, and it
 * begins work once the network reports that it has started. Two locks split the shared state:
 * tableLock_ covers the two file lists, queueLock_ the waiting commands and the drop counter.
 */
#include "p2p/download/CFtpManagerImpl.h"

#include "p2p/common/Clock.h"
#include "p2p/common/TickCounter.h"
#include "p2p/communicate/Network.h"
#include "p2p/download/DownloadFile.h"
#include "p2p/download/PeerCommand.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace mubix_p2p::detail {

CFtpManagerImpl::CFtpManagerImpl() = default;

CFtpManagerImpl::~CFtpManagerImpl()
{
    // The observers carry this object as their context, so they are withdrawn before the thread
    // ends and the members go.
    if (network_) {
        network_->RemoveCommandIDObserver(PeerCommand::kSearch, &CommandReceiveSeaFile3, this);
        network_->RemoveCommandIDObserver(PeerCommand::kCheckSumAnswer, &CommandReceiveNewSetSumID, this);
        network_->RemoveCommandIDObserver(PeerCommand::kData, &CommandReceiveNewData, this);
    }
    Stop();
}

// The pointer must not be null, as it is used at once. It is not owned, and it has to outlive this
// object, whose destructor calls it again.
void CFtpManagerImpl::SetNetwork(communicate::Network* network)
{
    network_ = network;
    network_->AddCommandIDObserver(PeerCommand::kSearch, &CommandReceiveSeaFile3, this);
    network_->AddCommandIDObserver(PeerCommand::kCheckSumAnswer, &CommandReceiveNewSetSumID, this);
    network_->AddCommandIDObserver(PeerCommand::kData, &CommandReceiveNewData, this);
}

bool CFtpManagerImpl::Start()
{
    if (running_)
        return true;
    downingCount_ = 0;
    thread_ = std::make_unique<common::Thread>();
    // Set before the thread starts, since the thread leaves its loops as soon as it reads false.
    running_ = true;
    if (!thread_->Start(&ManagerExecuteThread, this)) {
        TraceAlways("the download manager thread could not be started");
        running_ = false;
        thread_.reset();
        return false;
    }
    return true;
}

bool CFtpManagerImpl::Stop()
{
    if (running_) {
        running_ = false;
        // Cuts short an idle wait, so the thread sees the cleared flag without delay.
        wake_.Set();
        thread_->Wait();
        thread_.reset();
    }
    return true;
}

uint32_t CFtpManagerImpl::ManagerExecuteThread(void* self)
{
    static_cast<CFtpManagerImpl*>(self)->ManagerExecute();
    return 0;
}

void CFtpManagerImpl::ManagerExecute()
{
    common::TickCounter second;
    second.SetInterval(1000);
    second.Start();
    // The flag is tested here too, so Stop can end a thread whose network never starts.
    while (running_ && !(network_ && network_->IsStarted()))
        Sleep(1);
    started_ = true;
    // Peer packets and origin bytes wake the thread and are handled at once; the scans of the
    // files (time-outs, new requests, sources) run at most once a millisecond.
    using Steady = std::chrono::steady_clock;
    constexpr auto kPass = std::chrono::milliseconds(1);
    Steady::time_point lastPass{};
    while (running_) {
        {
            common::AutoLocker hold(tableLock_);
            // active_ is changed only on this thread and under the lock. That is why this thread
            // may walk it without the lock, while other threads need the lock to read it.
            active_.insert(active_.end(), fresh_.begin(), fresh_.end());
            fresh_.clear();
        }
        const bool due = Steady::now() - lastPass >= kPass;
        if (due) {
            lastPass = Steady::now();
            ProcessDownObject();
        } else {
            ProcessHttpEvents();
        }
        ProcessReceivePackages();
        if (second.HasArrival()) {
            OnceASecond();
            second.Start();
        }
        // The long wait is taken only after a full scan that found no file at work. A pass that
        // skipped the scan waits briefly, so the scan it put off follows soon.
        wake_.Wait(!due || downingCount_ >= 1 ? 1 : 100);
    }
    std::vector<FilePtr> ending;
    {
        common::AutoLocker hold(tableLock_);
        // The files are moved out under the lock and released after it, so no file is destroyed
        // while the table is locked. One still held by a caller lives on until that caller lets
        // go.
        ending.swap(active_);
        ending.insert(ending.end(), fresh_.begin(), fresh_.end());
        fresh_.clear();
    }
    ending.clear();
    started_ = false;
}

// Counts a file by its status before Execute, so a change made during this pass shows in the count
// of the next. A deleted file keeps being executed until it has also stopped; only then is it
// erased, and the lock is taken only when there is something to erase.
void CFtpManagerImpl::ProcessDownObject()
{
    int32_t downing = 0;
    bool sweep = false;
    for (const FilePtr& f : active_) {
        const KDownStatus s = f->GetDownStatus();
        if (s == DS_SEARCHING || s == DS_TRANSFERRING || s == DS_ACTIVE_OTHER)
            ++downing;
        f->Execute();
        sweep = sweep || (f->IsDeleted() && f->IsStopped());
    }
    if (sweep) {
        common::AutoLocker hold(tableLock_);
        active_.erase(std::remove_if(active_.begin(), active_.end(),
                                     [](const FilePtr& f) { return f->IsDeleted() && f->IsStopped(); }),
                      active_.end());
    }
    downingCount_ = downing;
}

void CFtpManagerImpl::ProcessHttpEvents()
{
    for (const FilePtr& f : active_)
        f->ExecuteHttpEvents();
}

void CFtpManagerImpl::ProcessReceivePackages()
{
    decltype(pending_) work;
    {
        common::AutoLocker hold(queueLock_);
        // Taking the whole queue at once keeps the lock short: the handlers run without it, and
        // commands that arrive meanwhile wait for the next pass.
        work.swap(pending_);
    }
    for (auto& [handler, buffer] : work)
        (this->*handler)(*buffer);
}

void CFtpManagerImpl::OnceASecond()
{
    for (size_t i = 0; i < active_.size(); ++i) {
        const KDownStatus s = active_[i]->GetDownStatus();
        if (s == DS_SEARCHING || s == DS_TRANSFERRING) {
            active_[i]->CalcDownloadSpeedInfo();
            active_[i]->UpdateCanReadBlockCount();
        }
    }
}

size_t CFtpManagerImpl::PendingCommandCount()
{
    common::AutoLocker hold(queueLock_);
    return pending_.size();
}

// Called on the delivering thread. The limit is tested twice: first to spare the copy when the
// queue is full, then again because the lock was released during the copy and others may have
// filled the queue.
void CFtpManagerImpl::ReceivePackage(Handler handler, const communicate::CommandBuffer& buffer)
{
    {
        common::AutoLocker hold(queueLock_);
        if (pending_.size() >= kMaxPendingCommands) {
            // One line per 10000 drops: the first is written at a count of 1, the next at 10001.
            if (droppedCommands_++ % 10000 == 0)
                TraceAlways("%lld peer commands dropped, %zu waiting for the download manager thread",
                            static_cast<long long>(droppedCommands_), pending_.size());
            return;
        }
    }
    // The handler runs later on another thread, so it gets a buffer of its own.
    auto copy = std::make_unique<communicate::CommandBuffer>();
    copy->serial = buffer.serial;
    copy->from = buffer.from;
    copy->sessionId = buffer.sessionId;
    copy->CopyMemory(buffer.data.data(), static_cast<int>(buffer.data.size()), buffer.payloadOffset,
                     buffer.payloadLength);
    {
        common::AutoLocker hold(queueLock_);
        if (pending_.size() < kMaxPendingCommands)
            pending_.emplace_back(handler, std::move(copy));
    }
    wake_.Set();
}

// The three callbacks turn the context back into the engine and pick the handler; the command id
// is not needed, as each is registered for a single command.
void CFtpManagerImpl::CommandReceiveSeaFile3(void* c, int, const communicate::CommandBuffer& b)
{
    static_cast<CFtpManagerImpl*>(c)->ReceivePackage(&CFtpManagerImpl::OnSeaFile, b);
}

void CFtpManagerImpl::CommandReceiveNewSetSumID(void* c, int, const communicate::CommandBuffer& b)
{
    static_cast<CFtpManagerImpl*>(c)->ReceivePackage(&CFtpManagerImpl::OnSetSumID, b);
}

void CFtpManagerImpl::CommandReceiveNewData(void* c, int, const communicate::CommandBuffer& b)
{
    static_cast<CFtpManagerImpl*>(c)->ReceivePackage(&CFtpManagerImpl::OnNewData, b);
}

// An answer that cannot be parsed, or whose hash matches no file that is still wanted, is dropped
// silently. The other two handlers do the same.
void CFtpManagerImpl::OnSeaFile(const communicate::CommandBuffer& b)
{
    TResponseSourceInfo info;
    if (!PeerCommand::ParseSearchAnswer(b.payload, b.payloadLength, info))
        return;
    if (FilePtr f = FindDownFile(info.hashId, true))
        f->OnResponseSeaFile(info);
}

void CFtpManagerImpl::OnSetSumID(const communicate::CommandBuffer& b)
{
    PeerCommand::CheckSumAnswer a;
    if (!PeerCommand::ParseCheckSumAnswer(b.payload, b.payloadLength, a))
        return;
    if (FilePtr f = FindDownFile(a.hashId, true))
        f->OnSetFileSumID(b.from.addr, b.from.port, b.sessionId, a.userId, a.name, a.fileSize, a.result,
                          GetTickCount());
}

void CFtpManagerImpl::OnNewData(const communicate::CommandBuffer& b)
{
    PeerCommand::Data d;
    if (!PeerCommand::ParseData(b.payload, b.payloadLength, d))
        return;
    if (FilePtr f = FindDownFile(d.hashId, true))
        f->OnResponseFileData(false, b.sessionId, 0, d.userId, d.blockId, d.bytes, d.length, b.from);
}

bool CFtpManagerImpl::AddDownloadFile(const P2PFileParams& params)
{
    // A file added right after start waits briefly for the manager thread to see the network.
    for (int waited = 0; !IsStarted() && waited < 5000; ++waited)
        Sleep(1);
    if (!IsStarted()) {
        TraceAlways("a file was added before the download engine started");
        return false;
    }
    // A second add of the same hash makes no new file; it only passes on the new URL. Files marked
    // deleted are passed over, so a deleted file can be added afresh before the old one is swept.
    if (FilePtr known = FindDownFile(params.hashId, true)) {
        known->SetNewCloudUrl(params.CloudURL);
        return true;
    }
    auto file = std::make_shared<DownloadFile>();
    file->SetFtpInfoProvider(this);
    file->SetNetwork(network_);
    if (!file->Create(fileIds_.Inc(1), params))
        TraceAlways("a file with an empty hash id was added");
    // The file is fully set up before it enters the list, because the manager thread may execute
    // it from then on.
    common::AutoLocker hold(tableLock_);
    fresh_.push_back(std::move(file));
    return true;
}

CFtpManagerImpl::FilePtr CFtpManagerImpl::FindDownFile(const unsigned char hash[16], bool skipDeleted) const
{
    common::AutoLocker hold(tableLock_);
    // Both lists are searched, so a file is found even before the manager thread has picked it up.
    for (const auto* list : {&active_, &fresh_})
        for (const FilePtr& f : *list)
            if (f->IsSameMD5Hash(hash) && (!skipDeleted || !f->IsDeleted()))
                return f;
    return nullptr;
}

CFtpManagerImpl::FilePtr CFtpManagerImpl::FindDownFileByUrl(const std::string& url, bool skipDeleted) const
{
    common::AutoLocker hold(tableLock_);
    for (const auto* list : {&active_, &fresh_})
        for (const FilePtr& f : *list)
            if (f->IsSameCloudUrl(url) && (!skipDeleted || !f->IsDeleted()))
                return f;
    return nullptr;
}

// Despite the name, the table lock is free again on return; the shared pointer keeps the file
// alive. Files marked deleted are found too, until they are swept.
CFtpManagerImpl::FilePtr CFtpManagerImpl::FindLocked(const std::string& url) const
{
    return FindDownFileByUrl(url, false);
}

bool CFtpManagerImpl::DeleteDownloadFile(const std::string& url)
{
    FilePtr f = FindLocked(url);
    // Only marks the file; the manager thread erases it once it has stopped.
    if (f)
        f->MarkDeleted();
    return f != nullptr;
}

int64_t CFtpManagerImpl::GetDownloadFileSize(const std::string& url)
{
    FilePtr f = FindLocked(url);
    return f ? f->GetFileSize() : 0;
}

bool CFtpManagerImpl::AddDownloadSegment(const std::string& url, int64_t begin, int32_t length,
                                         IDownloadSegmentListener* l)
{
    FilePtr f = FindLocked(url);
    const bool added = f && f->AddSegment(begin, length, l);
    wake_.Set(); // the new range is scheduled now, not at the end of an idle wait
    return added;
}

IDownloadSegmentListener* CFtpManagerImpl::RemoveDownloadSegment(const std::string& url, int64_t begin, int32_t length)
{
    FilePtr f = FindLocked(url);
    return f ? f->RemoveSegment(begin, length) : nullptr;
}

void CFtpManagerImpl::StopDownloadFile(const std::string& url)
{
    if (FilePtr f = FindLocked(url))
        f->Stop();
}

bool CFtpManagerImpl::GetDownloadStatistics(const std::string& url, TDownloadStatistics* out)
{
    FilePtr f = FindLocked(url);
    return f && f->GetDownloadStatistics(out);
}

void CFtpManagerImpl::StopAllDownloadFile()
{
    std::vector<FilePtr> all;
    {
        common::AutoLocker hold(tableLock_);
        // A copy of both lists lets Stop run on each file without the table lock.
        all = active_;
        all.insert(all.end(), fresh_.begin(), fresh_.end());
    }
    for (const FilePtr& f : all)
        f->Stop();
}

// Picks a speed by the range tempSpeedLimit_ falls in: -1 leaves the value as it is, 0 or more
// replaces it, and -1000 to -900 stands for 0 to 100 percent of base. With -950 and a base of
// 200000 the result is 200000 * 50 / 100 = 100000.
int64_t CFtpManagerImpl::LimitSpeed(int64_t value, int64_t base) const
{
    if (tempSpeedLimit_ == -1)
        return value;
    if (tempSpeedLimit_ >= 0)
        return tempSpeedLimit_;
    if (tempSpeedLimit_ >= -1000 && tempSpeedLimit_ <= -900)
        return base * (tempSpeedLimit_ + 1000) / 100;
    assert(!"unknown CFtpManagerImpl::m_TempSpeedLimit value!");
    return value;
}

} // namespace mubix_p2p::detail
