#pragma once

#include "p2p/common/CBlockRanges.h"
#include "p2p/communicate/service/HttpResponseOperator.h"
#include "p2p/mvproxy/IFileRead.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mubix_p2p::detail {

// One answer of the local server to the player: the status and headers once the first bytes
// are there, then exactly the requested bytes in order, never more at a time than the response
// can take; a failure before any header becomes a redirect to the origin. No lock of its own:
// the proxy calls it under its session lock.
class MVOutputSession {
public:
    // suffixLength >= 0: the last bytes of the video, placed once its size is known.
    MVOutputSession(int64_t sessionId, std::string sourceUrl, std::string sourceKey,
                    communicate::HttpResponseOperator* op, int requestStart, int requestEnd, int suffixLength = -1);
    ~MVOutputSession();
    MVOutputSession(const MVOutputSession&) = delete;
    MVOutputSession& operator=(const MVOutputSession&) = delete;

    bool SetFileSize(int size);
    void SetRedirect(bool allowed) { redirect_ = allowed; }
    bool AddValidRange(int start, int length);
    bool Check(IFileRead& reader);
    bool CheckValidRead(IFileRead& reader) { return Check(reader); }
    bool IsComplete() const;
    bool Break();
    // The source failed: the bytes already reported for this request still go out, and the
    // answer ends once they are sent (at once when none were, or before any header went out).
    void Fail() { failed_ = true; }
    void BreakIfDry(IFileRead& reader);
    // The range cannot be served (it starts past the end): 416, unless the headers went out.
    void Refuse();
    // Answers 416 with the video's size (-1: unknown) on a response that has sent nothing.
    static void RefuseRange(communicate::HttpResponseOperator* op, int fileSize);

    const std::string& GetSourceKey() const { return sourceKey_; }
    int GetOffset() const { return GetRealStart() + writeCount_; }
    int GetRealStart() const { return requestStart_ < 0 ? 0 : requestStart_; }
    int GetRealTail() const;
    int GetResponseCode() const { return requestStart_ < 0 ? 200 : 206; }
    int GetValidCount() const;
    void SetWriteCount(int n) { writeCount_ = (writeCount_ < 0 ? 0 : writeCount_) + n; }
    bool GetResponseSizeAndRange(int& size, communicate::HeaderList& headers) const;

private:
    void ResponseHeaders();

    int64_t sessionId_;
    std::string sourceUrl_;
    std::string sourceKey_;
    communicate::HttpResponseOperator* op_;
    int requestStart_;
    int requestEnd_;
    int suffixLength_;
    int fileSize_ = -1;
    int writeCount_ = -1;
    bool done_ = false;
    bool redirect_ = true;
    bool failed_ = false;
    CBlockRanges valid_;
    int descriptor_ = -1; // the cache file, from which the response sends the bytes
    std::vector<unsigned char> piece_; // kept between checks: large pieces are not allocated anew
};

} // namespace mubix_p2p::detail
