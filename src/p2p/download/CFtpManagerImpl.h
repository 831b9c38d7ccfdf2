#pragma once

#include "p2p/common/LockedCounter.h"
#include "p2p/common/Locker.h"
#include "p2p/common/Thread.h"
#include "p2p/common/WakeEvent.h"
#include "p2p/communicate/service/CommandBuffer.h"
#include "p2p/download/DownloadDefs.h"
#include "p2p/download/IDownloadSegmentListener.h"
#include "p2p/download/IFtpInfoProvider.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace communicate {
class Network;
}

namespace mubix_p2p::detail {

class DownloadFile;

// The engine: the table of files, the manager thread that drives them, and the intake of peer
// commands from the network thread. Facade calls look a file up under the table lock and call
// it after releasing the lock; a file shared this way outlives its erasure from the table.
class CFtpManagerImpl : public IFtpInfoProvider {
public:
    using FilePtr = std::shared_ptr<DownloadFile>;

    CFtpManagerImpl();
    ~CFtpManagerImpl() override;
    CFtpManagerImpl(const CFtpManagerImpl&) = delete;
    CFtpManagerImpl& operator=(const CFtpManagerImpl&) = delete;

    void SetNetwork(communicate::Network* network);
    bool Start();
    bool Stop();
    bool IsStarted() const { return running_ && started_; }

    bool AddDownloadFile(const P2PFileParams& params);
    bool DeleteDownloadFile(const std::string& url);
    int64_t GetDownloadFileSize(const std::string& url);
    bool AddDownloadSegment(const std::string& url, int64_t begin, int32_t length, IDownloadSegmentListener* l);
    IDownloadSegmentListener* RemoveDownloadSegment(const std::string& url, int64_t begin, int32_t length);
    void StopDownloadFile(const std::string& url);
    bool GetDownloadStatistics(const std::string& url, TDownloadStatistics* out);
    void StopAllDownloadFile();

    int32_t GetMaxSeaFileCount() const override { return 5; }
    int32_t GetMaxSourceCount() const override { return 5; }
    int32_t GetDowningCount() const override { return downingCount_; }
    bool QueryPlayBuffer(const std::string&, int32_t&, int32_t&) override { return false; }
    int32_t GetMinDownloadSpeed() const override { return 102400; }
    void WakeManager() override { wake_.Set(); }
    int64_t LimitSpeed(int64_t value, int64_t base) const;

    // The most peer commands that wait for the manager thread: a peer sends at most two batches
    // of 16 blocks at a time, so a queue this long holds only what floods it while the thread
    // works elsewhere, and the rest is dropped on arrival.
    static constexpr size_t kMaxPendingCommands = 1024;
    size_t PendingCommandCount();

    FilePtr FindDownFile(const unsigned char hash[16], bool skipDeleted) const;
    FilePtr FindDownFileByUrl(const std::string& url, bool skipDeleted) const;

private:
    using Handler = void (CFtpManagerImpl::*)(const communicate::CommandBuffer&);

    static uint32_t ManagerExecuteThread(void* self);
    void ManagerExecute();
    void ProcessDownObject();
    void ProcessHttpEvents();
    void ProcessReceivePackages();
    void OnceASecond();
    void ReceivePackage(Handler handler, const communicate::CommandBuffer& buffer);
    static void CommandReceiveSeaFile3(void* context, int id, const communicate::CommandBuffer& b);
    static void CommandReceiveNewSetSumID(void* context, int id, const communicate::CommandBuffer& b);
    static void CommandReceiveNewData(void* context, int id, const communicate::CommandBuffer& b);
    void OnSeaFile(const communicate::CommandBuffer& b);
    void OnSetSumID(const communicate::CommandBuffer& b);
    void OnNewData(const communicate::CommandBuffer& b);
    FilePtr FindLocked(const std::string& url) const;

    communicate::Network* network_ = nullptr;
    std::vector<FilePtr> active_;
    std::vector<FilePtr> fresh_;
    mutable common::Locker tableLock_;
    common::LockedCounter fileIds_{0};
    std::unique_ptr<common::Thread> thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> started_{false};
    std::atomic<int32_t> downingCount_{0};
    int32_t tempSpeedLimit_ = -1;
    std::vector<std::pair<Handler, std::unique_ptr<communicate::CommandBuffer>>> pending_;
    common::Locker queueLock_;
    int64_t droppedCommands_ = 0; // under queueLock_
    common::WakeEvent wake_;
};

} // namespace mubix_p2p::detail
