/*
 * Turns the byte ranges a source reports into one HTTP answer, sent in order from the requested
 * start. The size has to be set before the first valid range, because that range triggers the
 * headers, which are built from the size. After that, repeated checks each move one piece, from
 * the cache file or from memory, and advance writeCount_, from which the current offset is
 * derived. writeCount_ stays -1 until the headers go out, and the failure paths use that to choose
 * between a fresh status and ending a started answer.
 */
#include "p2p/mvproxy/MVOutputSession.h"

#include "p2p/common/StringUtil.h"

#include <algorithm>
#include <unistd.h>

namespace mubix_p2p::detail {

MVOutputSession::MVOutputSession(int64_t sessionId, std::string sourceUrl, std::string sourceKey,
                                 communicate::HttpResponseOperator* op, int requestStart, int requestEnd,
                                 int suffixLength)
    : sessionId_(sessionId)
    , sourceUrl_(std::move(sourceUrl))
    , sourceKey_(std::move(sourceKey))
    , op_(op)
    , requestStart_(requestStart)
    , requestEnd_(requestEnd)
    , suffixLength_(suffixLength)
{
    // The session holds its own reference to op for its whole life; the destructor gives it back.
    if (op_)
        op_->AddRef();
}

MVOutputSession::~MVOutputSession()
{
    if (op_)
        op_->Release();
    if (descriptor_ != -1)
        close(descriptor_);
}

// The last byte to send, inclusive, or -1 while neither an end nor the size is known. A requested
// end of 999 in a video of 500 bytes gives 499.
int MVOutputSession::GetRealTail() const
{
    // A requested end past the video is cut to its last byte.
    if (requestEnd_ >= 0)
        return fileSize_ >= 1 ? std::min(requestEnd_, fileSize_ - 1) : requestEnd_;
    return fileSize_ >= 1 ? fileSize_ - 1 : -1;
}

bool MVOutputSession::SetFileSize(int size)
{
    if (size <= 0)
        return false;
    fileSize_ = size;
    // A suffix becomes an ordinary range here: the last 200 of 1000 bytes are 800 to 999. Setting
    // requestStart_ also turns the response code into 206 and keeps a later call from placing it
    // again.
    if (suffixLength_ > 0 && requestStart_ < 0) {
        requestStart_ = std::max(0, size - suffixLength_);
        requestEnd_ = size - 1;
    }
    return true;
}

bool MVOutputSession::AddValidRange(int start, int length)
{
    if (writeCount_ == -1) {
        ResponseHeaders();
        writeCount_ = 0;
    }
    valid_.AddRange(start, length);
    return GetRealTail() >= 0;
}

bool MVOutputSession::GetResponseSizeAndRange(int& size, communicate::HeaderList& headers) const
{
    if (fileSize_ < 0)
        return false;
    if (requestStart_ < 0) {
        size = fileSize_;
    } else {
        // Both ends are inclusive, hence the + 1: 200 to 499 is 300 bytes.
        size = GetRealTail() + 1 - GetRealStart();
        headers.emplace_back("Content-Range",
                             common::Format("bytes %d-%d/%d", GetRealStart(), GetRealTail(), fileSize_));
    }
    return true;
}

void MVOutputSession::ResponseHeaders()
{
    int size = 0;
    communicate::HeaderList headers;
    GetResponseSizeAndRange(size, headers);
    headers.emplace_back("Content-Type", "application/octet-stream");
    headers.emplace_back("Accept-Ranges", "bytes");
    if (op_)
        op_->Create(GetResponseCode(), size, headers);
}

// Gives 0 once everything is sent and -1 when nothing can be sent now; callers test for below 1.
int MVOutputSession::GetValidCount() const
{
    const int tail = GetRealTail();
    if (tail < 0 || writeCount_ < 0)
        return -1;
    const int offset = GetOffset();
    if (offset == tail + 1)
        return 0;
    int64_t n = valid_.ValidLengthFrom(offset);
    // Reported bytes may run past the request: at offset 400 with tail 499, 300 valid bytes count
    // as 100.
    n = std::min<int64_t>(n, static_cast<int64_t>(tail) + 1 - offset);
    return n >= 1 ? static_cast<int>(n) : -1;
}

// Sends at most one piece and returns true only on progress, so the proxy loops until false.
// writeCount_ moves only after op_ has accepted the bytes; a refused piece is tried again from the
// same offset.
bool MVOutputSession::Check(IFileRead& reader)
{
    const int v = GetValidCount();
    if (v < 1 || !op_)
        return false;
    // Asked for again on each check until there is a file, then kept and closed by the destructor.
    if (descriptor_ == -1)
        descriptor_ = reader.DuplicateDescriptor();
    // A response's first bytes, when they are the piece just fetched, go from memory: they leave
    // with the head at once instead of waiting for the worker to read them back from the file.
    const bool fromMemory = writeCount_ == 0 && reader.IsFresh(GetOffset());
    if (descriptor_ != -1 && !fromMemory) {
        // The response reads these bytes from the cache file as the socket takes them: they
        // need no room in its buffer.
        const int n = reader.HeldLength(GetOffset(), v);
        if (n < 1 || !op_->WriteFile(descriptor_, GetOffset(), n))
            return false;
        writeCount_ += n;
        return true;
    }
    const int f = op_->GetFreeBufferSize();
    if (f < 1)
        return false;
    piece_.resize(static_cast<size_t>(std::min(v, f)));
    const int got = reader.Read(GetOffset(), piece_.data(), static_cast<int>(piece_.size()));
    if (got < 1)
        return false;
    if (!op_->Write(piece_.data(), got))
        return false;
    writeCount_ += got;
    return true;
}

bool MVOutputSession::IsComplete() const
{
    // done_ is also set by a refusal or a break, so complete means nothing more will be sent, not
    // that every byte went out.
    if (done_)
        return true;
    const int tail = GetRealTail();
    return tail >= 0 && writeCount_ >= 0 && GetOffset() == tail + 1;
}

void MVOutputSession::RefuseRange(communicate::HttpResponseOperator* op, int fileSize)
{
    communicate::HeaderList headers;
    if (fileSize > 0)
        headers.emplace_back("Content-Range", common::Format("bytes */%d", fileSize));
    if (op)
        op->Create(416, 0, headers);
}

// Once the headers are out the status cannot become 416, so the started response gets the end
// marker instead. Either way done_ lets the proxy drop the session on its next pass.
void MVOutputSession::Refuse()
{
    if (writeCount_ < 0)
        RefuseRange(op_, fileSize_);
    else if (op_)
        op_->Write(nullptr, -1);
    done_ = true;
}

// Meant to follow a loop of checks: bytes that are still reported and held then wait only for room
// in the response, and the session stays for a later pass.
void MVOutputSession::BreakIfDry(IFileRead& reader)
{
    // Dry: nothing more was reported for this request, or the cache file no longer gives it.
    if (failed_ && !IsComplete()
        && (writeCount_ < 0 || GetValidCount() < 1 || reader.HeldLength(GetOffset(), 1) < 1))
        Break();
}

bool MVOutputSession::Break()
{
    // A redirect needs a response without headers, and the proxy forbids it when the source
    // already has written content.
    if ((fileSize_ < 0 || writeCount_ < 0) && redirect_) {
        if (op_)
            op_->CreateInRedirect(sourceUrl_);
    } else if (op_) {
        op_->Write(nullptr, -1);
    }
    done_ = true;
    return true;
}

} // namespace mubix_p2p::detail
