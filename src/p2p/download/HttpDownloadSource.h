#pragma once

#include "p2p/download/IDownloadDataReceiver.h"
#include "p2p/mvproxy/HttpStreamReplyHelper.h"

#include <cstdint>
#include <string>

namespace mubix_p2p::detail {

// One HTTP connection slot of a file to its origin: it fetches a run of 1024-byte blocks with
// one range request and reports every block and the end of the request to the file. Replies
// reach it only through the registry of its base, so a late callback after its end is dropped.
class HttpDownloadSource : public HttpStreamReplyHelper {
public:
    HttpDownloadSource(const std::string& hash, int32_t peerId, int32_t fileSize);
    ~HttpDownloadSource() override;

    void SetDataReceiver(IDownloadDataReceiver* receiver) { receiver_ = receiver; }
    int32_t GetPeerID() const { return peerId_; }
    bool IsWait() const { return firstBlock_ == -1; }
    bool SetBlocks(int32_t firstBlock, int32_t count, bool toTheEnd);
    void ClearBlocks();
    communicate::THttpStreamReply* CreateReply();
    bool GetNotOKBlocks(int32_t& first, int32_t& count) const;
    void ResponseBlock(int32_t blockId, int32_t size);
    void ResponseOver(bool finished, int32_t firstBlock);

    int DealHttpStream(int offset, const unsigned char* data, int length, int contentLength, int64_t serial,
                       unsigned long context, bool& remove) override;
    int DealHttpStreamValid(int64_t serial, communicate::KNetworkError error, int status, int contentLength,
                            int totalSize, unsigned long context, bool& remove) override;
    void DealHttpStreamClean(unsigned long) override {}

private:
    int32_t peerId_;
    int32_t fileSize_;
    int32_t firstBlock_ = -1;
    int32_t blockCount_ = 0;
    bool toTheEnd_ = false;
    int32_t nextBlock_ = -1;
    IDownloadDataReceiver* receiver_ = nullptr;
};

} // namespace mubix_p2p::detail
