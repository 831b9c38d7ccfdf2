#include "p2p/download/HttpDownloadSource.h"

#include "p2p/common/Clock.h"

namespace mubix_p2p::detail {

HttpDownloadSource::HttpDownloadSource(const std::string&, int32_t peerId, int32_t fileSize)
    : peerId_(peerId)
    , fileSize_(fileSize)
{
}

// Registrations end before the fields go, so no callback runs in a half-destroyed source.
HttpDownloadSource::~HttpDownloadSource() { RemoveAllSafeCaller(this); }

bool HttpDownloadSource::SetBlocks(int32_t firstBlock, int32_t count, bool toTheEnd)
{
    firstBlock_ = firstBlock;
    blockCount_ = count;
    toTheEnd_ = toTheEnd;
    nextBlock_ = firstBlock;
    return true;
}

void HttpDownloadSource::ClearBlocks()
{
    firstBlock_ = -1;
    blockCount_ = 0;
    nextBlock_ = -1;
}

communicate::THttpStreamReply* HttpDownloadSource::CreateReply()
{
    if (IsWait() || blockCount_ < 1)
        return nullptr;
    const int begin = firstBlock_ * 1024;
    const int end = toTheEnd_ ? -1 : begin + blockCount_ * 1024 - 1;
    // The run's first block is the reply's context: a late event of an old run names its own.
    return HttpStreamReplyHelper::CreateReply(begin, end, static_cast<unsigned long>(firstBlock_), 1024);
}

bool HttpDownloadSource::GetNotOKBlocks(int32_t& first, int32_t& count) const
{
    if (IsWait())
        return false;
    first = nextBlock_;
    count = firstBlock_ + blockCount_ - nextBlock_;
    return true;
}

void HttpDownloadSource::ResponseBlock(int32_t blockId, int32_t)
{
    if (IsWait() || blockId != nextBlock_ || blockId >= firstBlock_ + blockCount_)
        return;
    if (++nextBlock_ == firstBlock_ + blockCount_)
        ResponseOver(true, firstBlock_);
}

void HttpDownloadSource::ResponseOver(bool, int32_t firstBlock)
{
    if (firstBlock == firstBlock_)
        ClearBlocks();
}

int HttpDownloadSource::DealHttpStreamValid(int64_t serial, communicate::KNetworkError error, int status,
                                            int contentLength, int totalSize, unsigned long context, bool&)
{
    const auto first = static_cast<int32_t>(context);
    // An origin that ignores the range answers 200 with the whole file: its bytes would land
    // at the range's start, so such an answer is refused unless the range starts at byte 0.
    const bool wholeAnswerToRange = status == 200 && first > 0;
    if (status == 200 && totalSize <= 0 && first == 0)
        totalSize = contentLength;
    if (error == communicate::NE_OK && status / 100 == 2 && !wholeAnswerToRange && totalSize > 0
        && (fileSize_ == 0 || fileSize_ == totalSize))
        return -2;
    TraceAlways("origin answer refused: error %d, status %d, size %d of %d", error, status, totalSize, fileSize_);
    if (receiver_)
        receiver_->OnBroken(peerId_, serial, first);
    return -1;
}

int HttpDownloadSource::DealHttpStream(int offset, const unsigned char* data, int length, int, int64_t serial,
                                       unsigned long context, bool&)
{
    const auto first = static_cast<int32_t>(context);
    if (length >= 1) {
        if (receiver_)
            receiver_->OnBlockBuffer(first + offset / 1024, data, length, peerId_);
        return -2;
    }
    if (receiver_) {
        if (length == 0)
            receiver_->OnFinished(peerId_, serial, first);
        else
            receiver_->OnBroken(peerId_, serial, first);
    }
    return -1;
}

} // namespace mubix_p2p::detail
