/*
 * Passes the events of one streamed HTTP request to plain function pointers, each called with the
 * shared context_. The stream, pipe and valid callbacks all steer the same blockSize_, so the
 * answer of one is what a later caller gets back.
 */
#include "p2p/communicate/service/THttpStreamReply.h"

namespace communicate {

THttpStreamReply::~THttpStreamReply()
{
    if (clean_)
        clean_(context_);
}

void THttpStreamReply::SetCallback(StreamCallback stream, ValidCallback valid, CleanCallback clean, void* context)
{
    stream_ = stream;
    valid_ = valid;
    clean_ = clean;
    context_ = context;
}

int THttpStreamReply::NotifyStream(int offset, const unsigned char* data, int length, int contentLength, int64_t serial)
{
    if (stream_) {
        const int result = stream_(context_, offset, data, length, contentLength, serial);
        // With a block size of 4096, a result of -2 returns 4096 again, while -1 or 0 is stored
        // and returned as it is.
        if (result != -2)
            blockSize_ = result;
    }
    return blockSize_;
}

int THttpStreamReply::NotifyStreamPipe(int offset, int pipe, int length, int contentLength, int64_t serial)
{
    if (pipe_) {
        const int result = pipe_(context_, offset, pipe, length, contentLength, serial);
        if (result != -2)
            blockSize_ = result;
    }
    return blockSize_;
}

int THttpStreamReply::NotifyStreamValid(int64_t serial, KNetworkError error, int status, int contentLength,
                                        int totalSize)
{
    // Cleared even when no valid callback is set; ResetForNewHttp arms it again.
    needNotifyValid_ = false;
    if (valid_) {
        const int result = valid_(context_, serial, error, status, contentLength, totalSize);
        if (result != -2)
            blockSize_ = result;
    }
    return blockSize_;
}

} // namespace communicate
