// Feeds arbitrary bytes, in pieces, to an HTTP session as server and as client with a streamed
// reply, as a connection would.
#include "p2p/communicate/http/CHttpSession.h"

#include <cstddef>
#include <cstdint>

using namespace communicate;
using namespace communicate::detail;

namespace {
// Plays the connection for either role: each piece is added, then parsed until no package comes
// out or the session wants to break.
void feed(CHttpSession& session, const uint8_t* data, size_t size, size_t piece)
{
    for (size_t pos = 0; pos < size && !session.NeedBreak(); pos += piece) {
        const int n = static_cast<int>(size - pos < piece ? size - pos : piece);
        session.AddReceiveContent(data + pos, n);
        THttpPackage package;
        while (session.ParseBuffer(n, package) && !session.NeedBreak()) {
            if (session.IsBeenRequested())
                session.Response(nullptr);
            const char* out = nullptr;
            int length = 0;
            // There is no socket here, so output is dropped as if sent; it must be gone before the
            // check for a complete response.
            while (session.GetOutputBuffer(out, length))
                session.RemoveOutput(length);
            session.CheckResponseComplete();
        }
    }
    THttpPackage last;
    // The input ends with an empty add and a parse of 0 bytes; if that gives no package, the rest
    // is handled as a broken one.
    session.AddReceiveContent(nullptr, 0);
    if (!session.ParseBuffer(0, last))
        session.DealBrokenPackage(last);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t piece = 1 + data[0] % 97;
    CHttpSession server;
    feed(server, data + 2, size - 2, piece);

    CHttpSession client;
    auto* reply = new THttpStreamReply;
    // Multiples of 3 give block size 0, others 16 times the byte: 6 gives 0, 5 gives 80.
    reply->SetBlockSize(data[1] % 3 == 0 ? 0 : data[1] * 16);
    client.SetStreamReply(reply);
    TRequestHeader request;
    request.url = "/";
    // The request is made and flushed before feeding, so the bytes arrive as the answer to it.
    client.CreateRequestHeader(request);
    client.FlushOutput();
    feed(client, data + 2, size - 2, piece);
    return 0;
}
