// The first bytes of a request to the login's return port, as a browser or any local program may
// send them: reading them never harms, never leaves a finished or unreadable head waiting (the
// port answers 400 to every complete head that is not the return), and only a GET of "/" that
// carries the state and names the port's own host in its one Host line is the return.
#include "FuzzCheck.h"

#include "share/LoopbackReturn.h"

namespace {

// Whether the bytes hold an empty line after the request's lines, ended by CR LF or a bare LF.
bool holdsHeadEnd(const QByteArray& bytes)
{
    return bytes.startsWith('\n') || bytes.startsWith("\r\n") || bytes.contains("\n\n") || bytes.contains("\n\r\n");
}

// Whether a CR stands before a byte other than LF.
bool holdsBareCr(const QByteArray& bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\r' && bytes[i + 1] != '\n')
            return true;
    }
    return false;
}

// Whether every LF of the head up to its first empty line follows a CR, and every CR comes before
// an LF.
bool headHasOnlyCrlfLines(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(bytes.indexOf("\r\n\r\n") + 4);
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r'))
            return false;
        if (head[i] == '\r' && (i + 1 == head.size() || head[i + 1] != '\n'))
            return false;
    }
    return true;
}

// The number of header lines of the head named "host", in any case and with spaces around it.
int hostLines(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(bytes.indexOf("\r\n\r\n"));
    int n = 0;
    for (const QByteArray& line : head.split('\n').mid(1)) {
        const qsizetype colon = line.indexOf(':');
        n += colon > 0 && line.left(colon).trimmed().compare("host", Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0; // the port reads no more of a request
    const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString state = QStringLiteral("00112233445566778899aabbccddeeff");
    constexpr int port = 43210; // the port the seeds name
    const LoopbackReturn::Request request = LoopbackReturn::readRequest(head, state, port);
    // A request is read, and so answered, once its head has ended, once a CR stands alone in it
    // (a head that never ends for the reader) or once it is as long as the port reads: it waits
    // only for bytes that may still make it whole.
    FUZZ_CHECK(request.complete
               == (holdsHeadEnd(head) || holdsBareCr(head) || head.size() >= LoopbackReturn::kMaxHead));
    if (request.isReturn) {
        FUZZ_CHECK(request.complete);
        FUZZ_CHECK(head.startsWith("GET "));
        FUZZ_CHECK(head.contains("\r\n\r\n"));
        FUZZ_CHECK(headHasOnlyCrlfLines(head));
        FUZZ_CHECK(hostLines(head) <= 1);
        FUZZ_CHECK(request.query.queryItemValue(QStringLiteral("state")) == state);
    }
    // The same request for another login is never its return.
    FUZZ_CHECK(
        !request.isReturn
        || !LoopbackReturn::readRequest(head, QStringLiteral("ffeeddccbbaa99887766554433221100"), port).isReturn);
    return 0;
}
