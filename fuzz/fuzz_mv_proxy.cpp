// The MV proxy's reading of a player's request and of a video's origin address. The first byte
// picks what is read:
// - even: a request's headers ("name: value" lines) after four bytes of the video's size; the
//   asked range is placed as the proxy places it, and an output session answers it from a
//   video held whole. The status, the headers and the bytes sent must be the asked range's.
// - odd: an origin address, split into host and document and made into a proxy path.
#include "FuzzCheck.h"

#include "p2p/communicate/http/HttpDefs.h"
#include "p2p/mvproxy/MVOutputSession.h"
#include "p2p/mvproxy/MVProxy.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

using mubix_p2p::detail::IFileRead;
using mubix_p2p::detail::MVOutputSession;
using mubix_p2p::detail::MVProxy;

namespace {

// The byte at an offset of the video.
unsigned char videoByte(int64_t offset) { return static_cast<unsigned char>(offset * 7 + offset / 251); }

// A video held whole, read from memory.
class WholeVideo : public IFileRead {
public:
    int Read(int offset, void* buffer, int size) override
    {
        for (int i = 0; i < size; ++i)
            static_cast<unsigned char*>(buffer)[i] = videoByte(int64_t(offset) + i);
        return size;
    }
    int HeldLength(int, int size) override { return size; }
    int DuplicateDescriptor() override { return -1; }
    bool IsFresh(int) override { return true; }
};

// Takes the response and checks that its body is the video from the first byte on.
class Response : public communicate::HttpResponseOperator {
public:
    bool Create(int s, int size, const communicate::HeaderList& h) override
    {
        FUZZ_CHECK(status == 0); // one head per response
        status = s;
        contentLength = size;
        headers = h;
        return true;
    }
    int GetFreeBufferSize() override { return 1 << 16; }
    int WaitForRoom() override { return GetFreeBufferSize(); }
    bool Write(const void* data, int length) override
    {
        if (length < 0) {
            cut = true;
            return true;
        }
        FUZZ_CHECK(status != 0 && length <= GetFreeBufferSize());
        for (int i = 0; i < length; ++i)
            FUZZ_CHECK(static_cast<const unsigned char*>(data)[i] == videoByte(first + sent + i));
        sent += length;
        return true;
    }
    bool WriteFile(int, int64_t, int) override { return false; }
    std::string header(const std::string& name) const
    {
        for (const auto& [n, v] : headers)
            if (n == name)
                return v;
        return std::string();
    }

    int status = 0;
    int contentLength = -2;
    communicate::HeaderList headers;
    int64_t first = 0; // the video's offset of the first byte the body must start with
    int64_t sent = 0;
    bool cut = false;
};

communicate::HeaderList readHeaders(const std::string& text)
{
    communicate::HeaderList headers;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            headers.emplace_back(line.substr(0, colon), communicate::detail::TrimString(line.substr(colon + 1)));
        at = end + 1;
    }
    return headers;
}

// The bytes [first, last] that the asked range names in a video of the given size, by the
// rules of HTTP ranges; false when the range cannot be served (or none was asked: then
// first = -1).
bool expectedRange(bool ranged, const MVProxy::ByteRange& r, int64_t size, int64_t& first, int64_t& last)
{
    first = last = -1;
    if (!ranged)
        return true;
    if (r.first < 0) {
        first = std::max<int64_t>(0, size - r.suffix);
        last = size - 1;
        return r.suffix > 0;
    }
    first = r.first;
    last = r.last < 0 ? size - 1 : std::min<int64_t>(r.last, size - 1);
    return first < size;
}

void request(uint8_t how, const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    int32_t videoSize = 0;
    std::memcpy(&videoSize, data, 4);
    videoSize = videoSize == INT_MIN ? INT_MAX : std::max(1, std::abs(videoSize));
    const bool sizeKnown = how & 2; // known to the source when the request comes
    const communicate::HeaderList headers = readHeaders(std::string(reinterpret_cast<const char*>(data) + 4, size - 4));

    MVProxy::ByteRange range;
    const bool ranged = MVProxy::CheckRequestRanges(headers, range);
    if (ranged) {
        FUZZ_CHECK((range.first < 0) != (range.suffix < 0));
        FUZZ_CHECK(range.first < 0 || range.last < 0 || range.last >= range.first);
    }
    int64_t first = -1, last = -1;
    const bool servable = expectedRange(ranged, range, videoSize, first, last);

    const communicate::RefCounterDeleter<Response> held(new Response);
    Response& response = *held.get();
    MVProxy::Placement place;
    if (!MVProxy::PlaceRange(ranged, range, sizeKnown ? videoSize : 0, place)) {
        FUZZ_CHECK(!servable);
        return;
    }
    MVOutputSession session(1, "http://origin/v.mp4", "key", &response, place.start, place.end, place.suffix);
    // As the proxy hears the size from the source.
    session.SetFileSize(videoSize);
    if (session.GetRealStart() > session.GetRealTail())
        session.Refuse();
    if (!servable) {
        FUZZ_CHECK(session.IsComplete() && response.status == 416 && response.sent == 0);
        FUZZ_CHECK(response.header("Content-Range") == "bytes */" + std::to_string(videoSize));
        return;
    }
    FUZZ_CHECK(!session.IsComplete());
    const int64_t body = first < 0 ? videoSize : last + 1 - first;
    response.first = first < 0 ? 0 : first;
    session.AddValidRange(0, videoSize);
    FUZZ_CHECK(response.status == (first < 0 ? 200 : 206) && response.contentLength == body);
    if (first >= 0)
        FUZZ_CHECK(response.header("Content-Range")
                   == "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(videoSize));
    if (body > (1 << 16))
        return; // the head is what matters; sending megabytes only slows the run
    WholeVideo video;
    while (session.Check(video)) {
    }
    FUZZ_CHECK(session.IsComplete() && response.sent == body && !response.cut);
}

void address(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    std::string host, document;
    const bool split = MVProxy::GetURLHostAndDocument(url, host, document);
    FUZZ_CHECK(split == !host.empty());
    FUZZ_CHECK(host.find('/') == std::string::npos && !document.empty() && document[0] == '/');
    const std::string encoded = MVProxy::GetURLEncodedHost(host);
    FUZZ_CHECK(encoded.find_first_of("@:") == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    if (data[0] & 1)
        address(data + 1, size - 1);
    else
        request(data[0], data + 1, size - 1);
    return 0;
}
