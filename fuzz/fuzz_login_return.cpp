// The first bytes of a request to the login's return port, as a browser or any local program may
// send them: reading them never harms, and only a GET of "/" that carries the state and names the
// port's own host is the return.
#include "FuzzCheck.h"

#include "share/LoopbackReturn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0; // the port reads no more of a request
    const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString state = QStringLiteral("00112233445566778899aabbccddeeff");
    constexpr int port = 43210; // the port the seeds name
    const LoopbackReturn::Request request = LoopbackReturn::readRequest(head, state, port);
    // A request is read once its header is whole, or once it is as long as the port reads.
    FUZZ_CHECK(request.complete == (head.contains("\r\n\r\n") || head.size() >= LoopbackReturn::kMaxHead));
    if (request.isReturn) {
        FUZZ_CHECK(head.startsWith("GET "));
        FUZZ_CHECK(head.contains("\r\n\r\n"));
        FUZZ_CHECK(request.query.queryItemValue(QStringLiteral("state")) == state);
    }
    // The same request for another login is never its return.
    FUZZ_CHECK(!request.isReturn
               || !LoopbackReturn::readRequest(head, QStringLiteral("ffeeddccbbaa99887766554433221100"), port).isReturn);
    return 0;
}
