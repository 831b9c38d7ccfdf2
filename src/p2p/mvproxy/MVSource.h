#pragma once

#include "p2p/common/CBlockRanges.h"
#include "p2p/common/FileStream.h"
#include "p2p/common/LockedCounter.h"
#include "p2p/common/Locker.h"
#include "p2p/common/TickCounter.h"
#include "p2p/communicate/service/HttpResponseOperator.h"
#include "p2p/mvproxy/HttpStreamReplyHelper.h"
#include "p2p/mvproxy/IFileRead.h"
#include "p2p/mvproxy/IMVDataExchange.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace communicate {
class Network;
}

namespace mubix_p2p::detail {

// One music video: fetched from its origin with range requests into one cache file, and served
// from that file to the player's requests as far as it is filled. The held ranges and the size
// are kept in the side file, so a later source for the same video resumes where this one
// stopped. Locks: the request lock may be held while the file or the processing lock is taken;
// the proxy is called with none of them held, but maybe with the delivery lock, which is taken
// before any other: under it a fetched piece is written and announced, and a new request reads
// what is held and is registered, so the request hears of every piece.
class MVSource : public HttpStreamReplyHelper, public IFileRead {
public:
    struct Request {
        int64_t sessionId = 0;
        int start = -1;
        int tail = -1;
        int RealStart() const { return start < 0 ? 0 : start; }
        int RealTail(int size) const;
    };
    struct Processing {
        int start = -1;
        int tail = -1;
        uint32_t serial = 0;
        int received = 0;
        int RealStart() const { return start < 0 ? 0 : start; }
        int RealTail(int size) const { return tail >= 0 ? tail : (size >= 1 ? size - 1 : -1); }
        int ReceivingIndex() const { return RealStart() + received; }
    };

    MVSource(communicate::Network* network, std::string sourceUrl, std::string mvHash, int size, std::string mp3Hash,
             std::string sourceKey, std::string path, IMVDataExchange* exchange);
    ~MVSource() override;

    bool RequestFullFile(int64_t sessionId) { return ProcessRequest({sessionId, -1, -1}); }
    bool RequestHalfRange(int64_t sessionId, int start) { return ProcessRequest({sessionId, start, -1}); }
    bool RequestRange(int64_t sessionId, int start, int tail) { return ProcessRequest({sessionId, start, tail}); }
    void BreakSession(int64_t sessionId);
    void Check();
    bool SetRequestHeaders(const communicate::HeaderList& headers);
    void SetUserAgent(const std::string& agent) { userAgent_ = agent; }
    std::string GetUserAgent() const { return userAgent_; }
    std::string GetSourceURL() const { return sourceUrl_; }
    bool IsSourceKey(const std::string& key) const;
    int64_t GetSize() const { return size_; }
    int GetStatus() const { return status_; }
    bool IsTimeout();
    int64_t GetDownloadSize();
    int GetSpaceNeedMore();
    bool HasWrittenContent();
    // The cache holds the byte at offset (opening the cache file as a status query does).
    bool HoldsFrom(int offset);
    bool IsAlreadyComplete();
    std::string GetPath() const { return path_; }
    // Deletes the cache file and its side file unless a player request is open or the file is;
    // true when they went.
    bool RemoveCacheIfIdle();
    int Read(int offset, void* buffer, int size) override;
    int HeldLength(int offset, int size) override;
    int DuplicateDescriptor() override;
    bool IsFresh(int offset) override;
    int GetProcessingCount();
    int GetRequestCount();

    int DealHttpStream(int offset, const unsigned char* data, int length, int contentLength, int64_t serial,
                       unsigned long context, bool& remove) override;
    int DealHttpStreamValid(int64_t serial, communicate::KNetworkError error, int status, int contentLength,
                            int totalSize, unsigned long context, bool& remove) override;
    void DealHttpStreamClean(unsigned long context) override { RemoveProcessing(context, false); }
    bool TakesPipedStream() const override { return true; }
    int DealHttpStreamPipe(int offset, int pipe, int length, int contentLength, int64_t serial, unsigned long context,
                           bool& remove) override;

private:
    // Where a written piece stands to the video's start: past it (or past a gap after it), in
    // a start still too short to judge, in a start that begins as the video, or in one that
    // does not (which is then dropped).
    enum class Head { Elsewhere, Waiting, Fits, Broken };
    // What became of a fetched piece.
    enum class Delivery { Written, Unwritten, NotTheVideo };

    bool ProcessRequest(Request request);
    // Tells the request the size and the held pieces of its range; under the delivery lock.
    void AnnounceHeld(const Request& request);
    bool ReadInfo(bool forRequest);
    bool ReadInfoLocked(bool forRequest);
    // Takes a fetched piece of length bytes: write(at, n) puts its first n bytes into the cache
    // file at at and answers whether they are there.
    int TakePiece(unsigned long context, int length, bool& remove, const std::function<bool(int, int)>& write);
    // Writes and announces a piece under the delivery lock.
    Delivery Deliver(int offset, int length, const std::function<bool(int, int)>& write);
    Head CheckHead(int offset);
    Head JudgeHeadLocked();
    void DropHeadLocked();
    // The held bytes from the video's start that are not told to players yet: a start shorter
    // than a box header waits to be judged. Under the file lock.
    int64_t WaitingHeadLocked() const;
    bool WriteFile(int offset, const unsigned char* data, int length);
    bool MoveFromPipe(int offset, int pipe, int length);
    void AddHeld(int offset, int length);
    void ForgetFreshPiece();
    void NotifyDataComing(int start, int length);
    bool WriteInfo();
    void CloseStream(bool afterError);
    bool CreateNewStream();

    void CheckNextRequest();
    bool CanCreateNewProcessing();
    bool GetNextRequestRange(int& start, int& tail);
    bool CheckRangeIsProcessing(int start, int tail);
    bool CreateNewProcessing(int start, int tail);
    bool IsWildProcessing(int start, int position, int tail);
    bool MatchFileSize(uint32_t serial, int status, int contentLength, int totalSize);
    void EndProcessing(uint32_t serial, bool broken);
    void RemoveProcessing(unsigned long serial, bool withRegistration);
    void SetFailed(bool hard);
    void SetSuccess();
    void FailAllRequests() { NotifyDataComing(-1, -1); }

    communicate::Network* network_;
    std::string sourceUrl_;
    std::string mvHash_;
    std::string mp3Hash_;
    std::string sourceKey_;
    std::string path_;
    IMVDataExchange* exchange_;
    std::atomic<int> size_;
    std::unique_ptr<common::FileStream> file_;
    common::Locker fileLock_;
    common::TickCounter infoTimer_;
    CBlockRanges held_;
    // The piece being written and announced, under the file lock: players read it from here
    // rather than back from the cache file.
    const unsigned char* freshData_ = nullptr;
    int freshOffset_ = 0;
    int freshLength_ = 0;
    common::Locker deliveryLock_;
    common::Locker requestLock_;
    std::map<int64_t, Request> requests_;
    common::Locker processingLock_;
    std::vector<Processing> processings_;
    const int failureLimit_ = 3;
    int failures_ = 0; // under the processing lock, with the retry timer
    common::TickCounter retryTimer_;
    common::TickCounter closeTimer_;
    common::LockedCounter serials_{0};
    bool changed_ = false;
    bool infoPending_ = false; // under the file lock: an accepted answer's side file waits for a held piece
    std::atomic<int> status_{0};
    bool headersTaken_ = false;
    std::string userAgent_ = "Mozilla/5.0(iPad; U; CPU OS 4_3 like Mac OS X; en-us) AppleWebKit/533.17.9 (KHTML, like "
                             "Gecko) Version/5.0.2 Mobile/8F191 Safari/6533.18.52.3.5)";
};

} // namespace mubix_p2p::detail
