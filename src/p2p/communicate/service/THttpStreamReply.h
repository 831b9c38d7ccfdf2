#pragma once

#include "p2p/communicate/service/RefCounter.h"

#include <cstdint>

namespace communicate {

// The outcome given to the valid callback.
enum KNetworkError { NE_OK = 0, NE_BROKEN = 9 };

// The settings and callbacks of one streamed HTTP request. Callback results: -2 keeps the
// block size, -1 drops the rest of the body, 0 or more becomes the block size.
class THttpStreamReply : public RefCounter {
public:
    using StreamCallback = int (*)(void* context, int offset, const unsigned char* data, int length, int contentLength,
                                   int64_t serial);
    using ValidCallback = int (*)(void* context, int64_t serial, KNetworkError error, int status, int contentLength,
                                  int totalSize);
    using CleanCallback = void (*)(void* context);
    // Body bytes offset..offset+length-1 wait in a pipe: the callback moves what it keeps out of
    // the pipe itself (what it leaves there is discarded). Its result is read as a stream
    // callback's.
    using PipeCallback = int (*)(void* context, int offset, int pipe, int length, int contentLength, int64_t serial);

    ~THttpStreamReply() override;

    void SetBlockSize(int size) { blockSize_ = size; }
    int GetBlockSize() const { return blockSize_; }
    void SetRanges(int offset, int length)
    {
        requestOffset_ = offset;
        requestLength_ = length;
    }
    int GetRequestOffset() const { return requestOffset_; }
    int GetRequestLength() const { return requestLength_; }
    void SetCallback(StreamCallback stream, ValidCallback valid, CleanCallback clean, void* context);
    // Offered only by a reply whose owner writes body bytes to a file: they then go from the
    // socket to the file inside the kernel.
    void SetPipeCallback(PipeCallback pipe) { pipe_ = pipe; }
    bool TakesPipe() const { return pipe_ != nullptr; }

    int NotifyStream(int offset, const unsigned char* data, int length, int contentLength, int64_t serial);
    int NotifyStreamPipe(int offset, int pipe, int length, int contentLength, int64_t serial);
    bool NeedNotifyStreamValid() const { return needNotifyValid_; }
    int NotifyStreamValid(int64_t serial, KNetworkError error, int status, int contentLength, int totalSize);
    void ResetForNewHttp() { needNotifyValid_ = true; }

private:
    int blockSize_ = 0;
    int requestOffset_ = -1;
    int requestLength_ = -1;
    StreamCallback stream_ = nullptr;
    ValidCallback valid_ = nullptr;
    CleanCallback clean_ = nullptr;
    PipeCallback pipe_ = nullptr;
    void* context_ = nullptr;
    bool needNotifyValid_ = true;
};

} // namespace communicate
