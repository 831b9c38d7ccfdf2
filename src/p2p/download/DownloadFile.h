#pragma once

#include "p2p/common/CircularAverage.h"
#include "p2p/common/Locker.h"
#include "p2p/common/TickCounter.h"
#include "p2p/download/DownloadDefs.h"
#include "p2p/download/DownloadSegment.h"
#include "p2p/download/DownloadSourceManager.h"
#include "p2p/download/HttpDownloadSource.h"
#include "p2p/download/IDownloadDataReceiver.h"
#include "p2p/download/IFtpInfoProvider.h"
#include "p2p/download/PeerCommand.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace communicate {
class Network;
}

namespace mubix_p2p::detail {

// The search for sources of one file.
struct TRequireSource {
    int32_t waiting = 0;
    int32_t searches = 0;
    int32_t failures = 0;
    uint32_t lastSendTick = 0;
    common::TickCounter timer;
};

// One file the engine fetches: its identity, the ranges clients asked for (segments), its peers,
// up to three HTTP requests to its origin and its statistics. The manager thread drives it
// (Execute, the speed tick, the peer replies); application threads add and remove segments,
// stop it and read it. Listener callbacks are made with no lock of the file held.
class DownloadFile : public IDownloadDataReceiver {
public:
    // The origin back-off.
    struct HttpTimeout {
        common::TickCounter timer;
        int32_t count = 0;
        int32_t limit = 20;
        void Clear() { Success(); }
        void Success()
        {
            count = 0;
            timer.Reset();
        }
        void TimeoutOnce();
        bool IsTimeoutWaiting() const { return timer.NotArrival(); }
        bool IsAllTimeout() const { return count >= limit; }
        int32_t LastTimeoutCount() const { return count; }
    };
    // One event of an origin request, queued on the HTTP thread and handled on the manager's.
    struct HttpStreamData {
        int32_t peerId = 0;
        int64_t value = 0;
        bool isData = false;
        int32_t blockId = 0;
        std::vector<unsigned char> bytes;
        bool finished = false;
    };

    DownloadFile();
    ~DownloadFile() override;
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    void SetNetwork(communicate::Network* network) { network_ = network; }
    void SetFtpInfoProvider(IFtpInfoProvider* provider) { provider_ = provider; }
    bool Create(int32_t fileId, const P2PFileParams& params);
    bool Initialize();
    bool Start();
    void Stop();
    void MarkDeleted() { deleted_ = true; }
    bool IsDeleted() const { return deleted_; }
    bool IsStopped();
    bool Execute();
    // Only the queued origin events, between the manager's full passes.
    void ExecuteHttpEvents();
    KDownStatus GetDownStatus() const { return status_; }
    void SetDownStatus(KDownStatus s) { status_ = s; }

    bool AddSegment(int64_t begin, int64_t length, IDownloadSegmentListener* listener);
    IDownloadSegmentListener* RemoveSegment(int64_t begin, int64_t length);
    bool IsSameMD5Hash(const unsigned char hash[16]) const;
    bool IsSameCloudUrl(const std::string& url);
    void SetNewCloudUrl(const std::string& url);
    std::string GetCloudURL();
    std::string GetFileHash() const { return std::string(reinterpret_cast<const char*>(hashId_), 16); }
    int32_t GetFileSize();
    bool GetDownloadStatistics(TDownloadStatistics* out);
    void CalcDownloadSpeedInfo();
    int64_t GetWDownSpeed();
    void UpdateCanReadBlockCount();
    void SetCanReadBlockCount(int32_t count, bool) { canReadBlockCount_ = count; }
    bool IsPlaying() const { return playing_; }
    int32_t GetSpeedPriority() const { return 1; }
    int32_t GetDownType() const { return 0; }
    int32_t LowerDownOrderPriority();

    // Peer replies (manager thread).
    void OnResponseSeaFile(const TResponseSourceInfo& info);
    void OnSetFileSumID(const communicate::TInAddr& address, int port, int64_t sessionId, int32_t userId,
                        const std::string& name, int64_t reportedSize, int32_t result, uint32_t receiveTick);
    // Blocks are taken only from a downloading peer of that user id, sent from where it was
    // verified, and only those asked of it: no other host's bytes, nor a block the peer pushes
    // unasked, reach the song.
    void OnResponseFileData(bool packed, int64_t sessionId, uint16_t, int32_t userId, int32_t blockIdOrCount,
                            const unsigned char* data, int32_t size, const communicate::TSockAddr& from);

    // Origin events (HTTP thread): queued only.
    void OnBlockBuffer(int32_t blockId, const unsigned char* data, int32_t size, int32_t peerId) override;
    void OnBroken(int32_t peerId, int64_t value, int32_t firstBlock) override;
    void OnFinished(int32_t peerId, int64_t value, int32_t firstBlock) override;

    // Segment fan-outs, each under the segment lock.
    bool GetBlockStatus(int32_t blockId, int32_t* status, common::TickCounter* timer);
    void StartBlock(int32_t blockId, uint32_t interval);
    void FreeBlock(int32_t blockId);
    int32_t ScanFileTable(TBlockBuffer& buffer, int32_t maxCount, bool refetch, bool good, int32_t rtt);
    bool GetSegmentsNotOKRange(int64_t& start, int64_t& length);
    bool HasSegments();
    void SetDownErrorCode(KDownErrorCode code);

    // Peers.
    void RequestSources(bool again);
    bool SendSeaFile();
    void CheckSourceCount();
    int SendCallMe(DownloadSource& source);
    int SendCheckSum(DownloadSource& source);
    bool PostToClient(DownloadSource& source, const PeerCommand::Bytes& body);
    void GetSourceData(DownloadSource& source, TBlockTable& table);
    int32_t SendGetFileData(DownloadSource& source, const TBlockBuffer& buffer);
    void SendDownOver(DownloadSource& source);
    void CheckDownSourceBlocks(DownloadSource& source, int32_t blockId);
    int32_t CheckRecvTable(TBlockTable& table);
    void FreeDownSource(DownloadSource& source, bool skipFarewell);
    void CalcSliddingWindowSize(DownloadSource& source);
    DownloadSourceManager& Sources() { return *sources_; }

    // Origin.
    HttpDownloadSource* GetHttpDownloadSource();
    bool RequestHttpSource(HttpDownloadSource* source);
    void CheckSegments();
    void CheckHttpStreamData();
    void CheckPlayBuffer();
    void CalcAdditionalSpeed();
    int32_t GetMinSpeed() const;
    void FreeHttpBlocks(int32_t first, int32_t count);
    void FreeSegmentHttpFlag(int32_t blockId);

    bool IsValidBlockIDAndLength(int32_t blockId, int32_t size) const;
    int32_t GetCanReadBlockCount() const { return canReadBlockCount_; }
    const HttpTimeout& GetHttpTimeout() const { return httpTimeout_; }

private:
    void StopInternal();
    static bool IsAskedOf(DownloadSource& source, int32_t blockId);
    void RefuseData(const char* why, int32_t userId);
    void BlockBuffer(DownloadSource* source, int32_t peerId, int32_t blockId, const unsigned char* data, int32_t size);
    void QueueHttpEvent(HttpStreamData event);

    communicate::Network* network_ = nullptr;
    IFtpInfoProvider* provider_ = nullptr;
    int32_t fileId_ = -1;
    unsigned char hashId_[16] = {};
    std::string url_;
    std::vector<std::string> formerUrls_;
    std::atomic<int32_t> fileSize_{0};
    int32_t blockCount_ = 0;
    std::atomic<bool> deleted_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<KDownStatus> status_{DS_INIT};
    int32_t downOrderPriority_ = 2;
    bool playing_ = false;

    TRequireSource require_;
    int32_t serverIndex_ = 0;
    bool moreSources_ = false;
    std::unique_ptr<DownloadSourceManager> sources_;

    std::vector<std::unique_ptr<HttpDownloadSource>> httpSources_;
    HttpTimeout httpTimeout_;
    int32_t extraBudget_ = 0;
    int32_t urgentPlayPos_ = -1;
    // Filled by the HTTP client's thread while it holds the reply helper's lock, so it has a lock
    // of its own that is taken alone: under statsLock_ it would close a cycle with segmentLock_.
    std::vector<HttpStreamData> httpEvents_;
    common::Locker httpEventsLock_;
    std::string requestUrl_; // the origin URL of the request being made (manager thread)

    int32_t speedLimit_ = -1;
    // The first second's allowance; the speed tick renews it (without a limit, to the largest).
    std::atomic<int32_t> canReadBlockCount_{300};

    std::vector<DownloadSegment> segments_;
    common::Locker segmentLock_;
    common::Locker statsLock_;
    // Start runs on application threads too; it and the manager thread's work take turns.
    std::recursive_mutex workLock_;

    int64_t recvBytes_ = 0, wanBytes_ = 0, httpBytes_ = 0;
    int64_t prevRecv_ = 0, prevWan_ = 0, prevHttp_ = 0;
    int64_t curSpeed_ = 0, curWanSpeed_ = 0, curHttpSpeed_ = 0;
    int64_t avgSpeed_ = 0, avgWanSpeed_ = 0, avgHttpSpeed_ = 0;
    int32_t activeTime_ = 0;
    uint32_t runningTick_ = 0;
    int32_t recvBlocks_ = 0, surplusBlocks_ = 0, connectCount_ = 0, validSources_ = 0;
    int32_t refusedData_ = 0; // data packets from no downloading peer (manager thread)
    int64_t droppedPeers_ = 0; // listed peers the full candidate list had no room for
    std::unique_ptr<common::CircularAverage> average_;
};

} // namespace mubix_p2p::detail
