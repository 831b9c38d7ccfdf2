#include "p2p/communicate/http/CHttpSession.h"

#include "p2p/common/Clock.h"
#include "p2p/common/StringUtil.h"
#include "p2p/communicate/http/CommandEnvelope.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace communicate::detail {

namespace {
constexpr int kGatherSize = 10240;
constexpr int kPromptStart = 2 * kGatherSize + 100;
constexpr int kPipeSize = 1024 * 1024;
// A response's bytes that wait in a file are sent from memory, this much read at a time: on
// loopback, sendfile's page-sized fragments cost the reading player more than this one copy.
constexpr size_t kFilePiece = 256 * 1024;

const char* reasonText(int code)
{
    switch (code) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 302: return "Redirect";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "";
    }
}

// Set by a send that carried a response's first body bytes, for the sending thread to ask.
thread_local bool t_firstBodySent = false;

// The value of the "content" parameter of a GET target; only its first occurrence counts.
bool contentParameter(const std::string& url, std::string& value)
{
    const size_t at = url.find("content=");
    if (at == std::string::npos || at == 0 || (url[at - 1] != '?' && url[at - 1] != '&'))
        return false;
    const size_t start = at + 8;
    const size_t end = url.find('&', start);
    value = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}
} // namespace

CHttpSession::~CHttpSession()
{
    if (m_ResponseOperator)
        m_ResponseOperator->Clear();
    CloseFileOutput();
    for (int end : m_Pipe)
        if (end != -1)
            close(end);
    if (m_BodyBudget)
        m_BodyBudget->Give(m_BudgetHeld);
}

void CHttpSession::SetStreamReply(THttpStreamReply* reply)
{
    m_StreamReply.reset(reply);
    m_StreamReceived = 0;
    m_StreamBuffer.Clear();
}

int CHttpSession::CreateRequestHeader(TRequestHeader& request)
{
    if (m_Multipart.NeedRead())
        request.ApplyExtraHeaders(m_Multipart.BuildHeaders());
    if (m_StreamReply)
        request.ApplyExtraHeaders(GetStreamHeaders());
    common::AutoLocker hold(m_Lock);
    if (!request.BuildHeaders(m_SendContent))
        return -1;
    m_State = 1;
    return 0;
}

HeaderList CHttpSession::GetStreamHeaders() const
{
    const int offset = m_StreamReply->GetRequestOffset();
    const int length = m_StreamReply->GetRequestLength();
    if (offset == -1)
        return {};
    const std::string value =
        length == -1 ? common::Format("bytes=%d-", offset) : common::Format("bytes=%d-%d", offset, offset + length - 1);
    return {{"Range", value}};
}

bool CHttpSession::AddSendContent(const void* data, int length)
{
    common::AutoLocker hold(m_Lock);
    m_SendContent.Add(data, static_cast<unsigned long>(length));
    return true;
}

void CHttpSession::FlushOutput()
{
    common::AutoLocker hold(m_Lock);
    if (m_SendContent.GetLength())
        m_PendingOutput.Add(m_SendContent.GetBuffer(), m_SendContent.GetLength());
    m_SendContent.Clear();
}

void CHttpSession::MoveInto(CHttpBuffer& to, CHttpBuffer& from)
{
    // The buffers are swapped when the target is empty: a large response is not copied.
    if (to.GetLength() == 0)
        to.Swap(from);
    else
        to.Add(from.GetBuffer(), from.GetLength());
    from.Clear();
}

bool CHttpSession::GetOutputBuffer(const char*& data, int& length)
{
    {
        common::AutoLocker hold(m_Lock);
        if (m_PendingOutput.GetLength()) {
            if (m_OutputSent > 0) {
                m_OutputBuffer.Remove(m_OutputSent);
                m_OutputSent = 0;
            }
            MoveInto(m_OutputBuffer, m_PendingOutput);
            m_OutputHeld = true;
        }
    }
    if (m_OutputBuffer.GetLength() == 0 && m_Multipart.NeedRead()) {
        char piece[16384];
        int n = sizeof piece;
        if (m_Multipart.Read(piece, n) && n > 0) {
            m_MultipartSending = true;
            common::AutoLocker hold(m_Lock);
            m_OutputBuffer.Add(piece, static_cast<unsigned long>(n));
            m_OutputHeld = true;
        }
    } else if (m_OutputBuffer.GetLength() == 0 && CheckResponseSending()) {
        bool moved = false;
        {
            common::AutoLocker hold(m_Lock);
            moved = m_ResponseBuffer.GetLength() > 0;
            if (moved) {
                MoveInto(m_OutputBuffer, m_ResponseBuffer);
                m_OutputHeld = true;
            }
        }
        if (moved)
            NotifyRoom(); // the response buffer is empty again
    }
    if (m_OutputBuffer.GetLength() == 0) {
        data = nullptr;
        length = 0;
        return false;
    }
    data = m_OutputBuffer.GetBuffer() + m_OutputSent;
    length = static_cast<int>(m_OutputBuffer.GetLength() - m_OutputSent);
    return true;
}

void CHttpSession::RemoveOutput(int count)
{
    if (m_MultipartSending)
        m_Multipart.NoteSentBytesCount(count);
    // What was sent is only counted; the buffer empties once all of it is out.
    m_OutputSent = std::min<unsigned long>(m_OutputSent + static_cast<unsigned long>(std::max(count, 0)),
                                           m_OutputBuffer.GetLength());
    if (m_OutputSent == m_OutputBuffer.GetLength()) {
        m_OutputBuffer.Clear();
        m_OutputSent = 0;
        m_MultipartSending = false;
        {
            common::AutoLocker hold(m_Lock);
            m_OutputHeld = false;
        }
        NotifyRoom();
    }
}

void CHttpSession::AddReceiveContent(const void* data, int length)
{
    if (length > 0) {
        if (m_Chunked)
            m_Chunked->AddBuffer(data, length);
        else
            m_ReceiveBuffer.Add(data, static_cast<unsigned long>(length));
    } else if (length == 0) {
        m_NeedClose = true;
    }
}

void CHttpSession::DrainChunked()
{
    char piece[4096];
    for (;;) {
        int n = sizeof piece;
        const int result = m_Chunked->ReadBuffer(piece, n);
        if (n > 0)
            m_ReceiveBuffer.Add(piece, static_cast<unsigned long>(n));
        if (result != HttpChunked::CR_CONTINUE) {
            std::vector<char> left;
            m_Chunked->TakeLeftBuffer(left);
            if (!left.empty())
                m_ReceiveBuffer.Add(left.data(), left.size());
            if (m_HeaderParser.contentLength == -1) {
                m_HeaderParser.contentLength = m_Chunked->GetTotalLength();
                m_HeaderParser.packageSize = m_HeaderParser.headerSize + m_HeaderParser.contentLength;
            }
            m_Chunked.reset();
            return;
        }
        if (n == 0)
            return;
    }
}

bool CHttpSession::SpliceReady()
{
    const THeaderParser& h = m_HeaderParser;
    // The reply writes the body to a file and has heard of the answer's header.
    const bool replyTakesPipe = m_StreamReply && m_StreamReply->TakesPipe() && !m_StreamReply->NeedNotifyStreamValid()
        && m_StreamReply->GetBlockSize() == 0;
    // An identity body of a 2xx answer with bytes still to come and none of them in memory. Its
    // first piece comes through memory all the same: the reply can hand it on from there before
    // it is read back from a file.
    const bool bodyInSocket = h.headOK && h.httpVerb == HV_RESPONSE && h.responseCode / 100 == 2 && !h.chunked
        && !m_Chunked && m_StreamReceived > 0 && h.contentLength > m_StreamReceived && !m_BodyCut && !m_DropLeftAll
        && m_StreamBuffer.GetLength() == 0 && m_ReceiveBuffer.GetLength() == static_cast<unsigned long>(h.headerSize);
    return replyTakesPipe && bodyInSocket && (m_Pipe[0] != -1 || OpenPipe());
}

bool CHttpSession::OpenPipe()
{
    if (m_PipeFailed)
        return false;
    if (pipe2(m_Pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        TraceAlways("http: no pipe for a streamed body (errno %d), it is read into memory", errno);
        m_PipeFailed = true;
        m_Pipe[0] = m_Pipe[1] = -1;
        return false;
    }
    // A larger pipe moves more of a fast body per call; the default size serves when refused.
    fcntl(m_Pipe[1], F_SETPIPE_SZ, kPipeSize);
    m_PipeSize = fcntl(m_Pipe[1], F_GETPIPE_SZ);
    if (m_PipeSize < 1)
        m_PipeSize = 65536;
    return true;
}

int CHttpSession::SpliceBody(int socket, int most)
{
    const int want = std::min({most, m_PipeSize, m_HeaderParser.contentLength - m_StreamReceived});
    const ssize_t n =
        splice(socket, nullptr, m_Pipe[1], nullptr, static_cast<size_t>(want), SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (n <= 0)
        return static_cast<int>(n);
    const int offset = m_StreamReceived;
    m_StreamReceived += static_cast<int>(n);
    if (m_StreamReply->NotifyStreamPipe(offset, m_Pipe[0], static_cast<int>(n), m_HeaderParser.contentLength,
                                        m_SessionID)
        == -1)
        m_DropLeftAll = true; // the reply wants nothing more of this body
    DrainPipe();
    return static_cast<int>(n);
}

void CHttpSession::DrainPipe()
{
    char piece[4096];
    while (read(m_Pipe[0], piece, sizeof piece) > 0) {
    }
}

bool CHttpSession::ParseBuffer(int received, THttpPackage& package)
{
    if (ParseMessage(received, package))
        return true;
    // A client whose connection ended before the whole response came breaks it, so its owner
    // reports the request as broken at once instead of waiting for the idle time-out.
    if (received <= 0 && m_State == 1)
        m_DropLeftAll = true;
    return false;
}

bool CHttpSession::ParseMessage(int received, THttpPackage& package)
{
    if (m_BodyRefused)
        return false;
    const int header = m_HeaderParser.ResolveHeader(m_ReceiveBuffer);
    if (header == 1)
        return false;
    if (header == -1) {
        // A client cannot use an unusable status line, and an oversized header is never read.
        if (m_State == 1 || static_cast<int>(m_ReceiveBuffer.GetLength()) > kMaxHeaderSize)
            m_DropLeftAll = true;
        if (!m_HeaderParser.headOK)
            return false;
    }
    THeaderParser& h = m_HeaderParser;
    if (!m_Chunked && h.chunked && h.contentLength == -1
        && m_ReceiveBuffer.GetLength() >= static_cast<unsigned long>(h.headerSize)) {
        m_Chunked = std::make_unique<HttpChunked>();
        const unsigned long after = m_ReceiveBuffer.GetLength() - static_cast<unsigned long>(h.headerSize);
        if (after) {
            m_Chunked->AddBuffer(m_ReceiveBuffer.GetBuffer() + h.headerSize, static_cast<int>(after));
            m_ReceiveBuffer.Remove(after, static_cast<unsigned long>(h.headerSize));
        }
    }
    if (m_Chunked) {
        // Room for what the pieces come to is made once (no more than their bytes), not for each
        // piece, in a buffer that grows only as asked.
        if (m_BodyBudget)
            m_ReceiveBuffer.EnsureBuffer(static_cast<unsigned long>(m_Chunked->PendingInput()));
        DrainChunked();
    }

    const bool streamMode = m_StreamReply && h.httpVerb == HV_RESPONSE && h.responseCode / 100 != 3;
    if (streamMode) {
        if (m_StreamReply->NeedNotifyStreamValid()
            && m_StreamReply->NotifyStreamValid(m_SessionID, NE_OK, h.responseCode, h.contentLength, h.rangeTotal)
                == -1)
            m_DropLeftAll = true;
        if (StreamDelivery(received) || m_BodyCut)
            return false;
    }
    if (h.httpVerb == HV_NULL)
        return false;
    if (m_BodyBudget && h.httpVerb != HV_RESPONSE && !BudgetRequest())
        return false;
    if (!streamMode && h.contentLength > kMaxHeldBody) {
        TraceAlways("http body of %d bytes is larger than allowed", h.contentLength);
        m_DropLeftAll = true;
        return false;
    }
    if (received == 0 && h.contentLength == -1) {
        h.packageSize = static_cast<int>(m_ReceiveBuffer.GetLength());
        h.contentLength = h.packageSize - h.headerSize;
    }
    if (h.contentLength == -1) {
        if (!streamMode && static_cast<long>(m_ReceiveBuffer.GetLength()) > kMaxHeldBody) {
            TraceAlways("http body without length grew larger than allowed");
            m_DropLeftAll = true;
        }
        return false;
    }
    if (!streamMode && static_cast<int>(m_ReceiveBuffer.GetLength()) < h.packageSize)
        return false;

    bool outOfTurn = false;
    if (h.httpVerb == HV_RESPONSE) {
        m_State = 3;
    } else {
        outOfTurn = m_State == 1 || m_State == 2;
        m_State = 2;
    }
    // An HTTP/1.1 response without a Connection line keeps the connection, as HTTP/1.1 says.
    if (h.httpVerb == HV_RESPONSE && h.version == HPV_1_1 && !h.connectionGiven)
        h.connection = HC_KEEP_ALIVE;
    if (h.connection == HC_CLOSE)
        m_NeedClose = true;
    ReadBody(streamMode, outOfTurn, package);
    const int taken = streamMode ? h.headerSize : h.packageSize;
    m_ReceiveBuffer.Remove(std::min<unsigned long>(static_cast<unsigned long>(taken), m_ReceiveBuffer.GetLength()));
    if (m_BodyBudget)
        ReleaseRequestRoom();
    package.responseCode = h.responseCode;
    package.httpVerb = h.httpVerb;
    package.version = h.version;
    package.connection = h.connection;
    package.host = h.host;
    package.url = h.url;
    package.location = h.location;
    package.badHost = h.badHost;
    if (h.httpVerb == HV_RESPONSE) {
        // A redirect's reply continues on another connection: this one lets go of it.
        if (h.responseCode / 100 == 3)
            m_StreamReply.reset();
        m_HeaderParser.Clear();
    }
    return true;
}

int CHttpSession::LimitReceive(int most) const
{
    const THeaderParser& h = m_HeaderParser;
    if (!m_BodyBudget || !h.headOK || h.httpVerb == HV_RESPONSE || h.contentLength < 0)
        return most;
    const long rest = static_cast<long>(h.packageSize) - static_cast<long>(m_ReceiveBuffer.GetLength());
    return rest > 0 ? static_cast<int>(std::min<long>(most, rest)) : most;
}

bool CHttpSession::BudgetRequest()
{
    const THeaderParser& h = m_HeaderParser;
    // The body is counted, not the head (bounded by itself): a request without one takes none of
    // the budget, so bodies held back never keep a player's requests out. One of known length is
    // counted whole from its head on; one of unknown length (chunked, or up to the connection's
    // end) by the room it has grown to.
    const bool known = h.contentLength >= 0;
    const size_t head = static_cast<size_t>(h.headerSize);
    const size_t message = known ? head + static_cast<size_t>(h.contentLength) : 0;
    const size_t room = m_ReceiveBuffer.GetCapacity();
    const size_t want = known ? static_cast<size_t>(h.contentLength) : room > head ? room - head : 0;
    if (want <= m_BudgetHeld)
        return true;
    if (want > m_BodyBudget->Capacity() || !m_BodyBudget->Take(want - m_BudgetHeld)) {
        TraceAlways("http server: a request of %zu bytes finds no room in the %zu its connections share",
                    want, m_BodyBudget->Capacity());
        RefuseBody(want > m_BodyBudget->Capacity() ? 413 : 503);
        return false;
    }
    m_BudgetHeld = want;
    // The whole message is received into room made for it once (LimitReceive keeps every read
    // within it), not into room that doubles as it comes.
    if (known && m_ReceiveBuffer.GetLength() < message)
        m_ReceiveBuffer.EnsureBuffer(message - m_ReceiveBuffer.GetLength());
    return true;
}

void CHttpSession::RefuseBody(int status)
{
    m_BodyRefused = true;
    m_RefusalUnsent = true;
    m_Chunked.reset();
    CHttpBuffer().Swap(m_ReceiveBuffer);
    m_BodyBudget->Give(m_BudgetHeld);
    m_BudgetHeld = 0;
    m_State = 2; // the refusal answers the request
    RefuseRequest(status);
}

void CHttpSession::ReleaseRequestRoom()
{
    if (m_ReceiveBuffer.GetLength() != 0 || m_BudgetHeld == 0)
        return;
    CHttpBuffer().Swap(m_ReceiveBuffer);
    m_BodyBudget->Give(m_BudgetHeld);
    m_BudgetHeld = 0;
}

void CHttpSession::ReadBody(bool streamMode, bool outOfTurn, THttpPackage& package)
{
    const THeaderParser& h = m_HeaderParser;
    package.content.clear();
    package.packageVersion = 0xFF;
    package.validPackage = true;
    if (!streamMode) {
        const auto* body = reinterpret_cast<const unsigned char*>(m_ReceiveBuffer.GetBuffer()) + h.headerSize;
        std::vector<unsigned char> command;
        uint8_t version = 0xFF;
        std::string hex;
        if (h.contentLength == 0) {
            if (h.httpVerb == HV_GET && contentParameter(h.url, hex)) {
                const std::string envelope = common::HexToBin(hex);
                package.validPackage = CommandEnvelope::Read(reinterpret_cast<const unsigned char*>(envelope.data()),
                                                             static_cast<int>(envelope.size()), version, command);
                if (package.validPackage) {
                    package.packageVersion = version;
                    package.content.swap(command);
                }
            }
        } else if (CommandEnvelope::LooksLikeEnvelope(body, h.contentLength)
                   && CommandEnvelope::Read(body, h.contentLength, version, command)) {
            package.packageVersion = version;
            package.content.swap(command);
        } else {
            package.content.assign(body, body + h.contentLength);
        }
    }
    if (outOfTurn)
        package.validPackage = false;
}

bool CHttpSession::StreamDelivery(int received)
{
    THeaderParser& h = m_HeaderParser;
    const unsigned long headerSize = static_cast<unsigned long>(h.headerSize);
    const unsigned long bodyBytes =
        m_ReceiveBuffer.GetLength() > headerSize ? m_ReceiveBuffer.GetLength() - headerSize : 0;
    if (h.responseCode / 100 >= 3) { // an error status: its body is discarded
        m_ReceiveBuffer.Remove(bodyBytes, headerSize);
        m_StreamReceived += static_cast<int>(bodyBytes);
        if (received <= 0 || (h.contentLength >= 0 && m_StreamReceived >= h.contentLength)) {
            m_StreamReply.reset();
            return false;
        }
        return true;
    }
    unsigned long take = bodyBytes;
    if (h.contentLength != -1)
        take = std::min<unsigned long>(take, static_cast<unsigned long>(h.contentLength - m_StreamReceived));
    m_StreamReceived += static_cast<int>(take);
    if (h.contentLength == -1 && received == 0) {
        h.contentLength = m_StreamReceived;
        if (h.rangeTotal == -1)
            h.rangeTotal = m_StreamReceived;
    }
    if (m_StreamReceived == h.contentLength) {
        received = 0;
    } else if (received == 0 && h.contentLength != -1) {
        // The peer closed before the announced length: the body is cut, not complete.
        received = -1;
        m_BodyCut = true;
        m_DropLeftAll = true;
    }
    const auto* body = reinterpret_cast<const unsigned char*>(m_ReceiveBuffer.GetBuffer()) + headerSize;
    const int fresh = static_cast<int>(take);
    if (m_StreamBuffer.GetLength() == 0) {
        // Handed on where they were received: only what the reply does not take yet is kept.
        const int consumed = Deliver(body, fresh, received);
        if (consumed < fresh)
            m_StreamBuffer.Add(body + consumed, static_cast<unsigned long>(fresh - consumed));
    } else {
        m_StreamBuffer.Add(body, take);
        const auto* held = reinterpret_cast<const unsigned char*>(m_StreamBuffer.GetBuffer());
        m_StreamBuffer.Remove(
            static_cast<unsigned long>(Deliver(held, static_cast<int>(m_StreamBuffer.GetLength()), received)));
    }
    m_ReceiveBuffer.Remove(take, headerSize);
    return received > 0;
}

int CHttpSession::Deliver(const unsigned char* data, int pending, int received)
{
    int offset = m_StreamReceived - pending;
    const bool last = received <= 0;
    const int contentLength = m_HeaderParser.contentLength;
    int consumed = 0;
    int block = m_StreamReply->GetBlockSize();
    if (block < 1 && pending > 0) {
        if (!last && pending < kGatherSize && offset > kPromptStart)
            return 0;
        if (block == -1)
            m_DropLeftAll = true;
        else
            m_StreamReply->NotifyStream(offset, data, pending, contentLength, m_SessionID);
        consumed = pending;
    } else if (block > 0) {
        while (consumed < pending) {
            block = m_StreamReply->GetBlockSize();
            if (block == -1) {
                m_DropLeftAll = true;
                consumed = pending;
                break;
            }
            const int left = pending - consumed;
            const int piece = block > 0 ? std::min(block, left) : left;
            if (piece < block && !last)
                break;
            m_StreamReply->NotifyStream(offset + consumed, data + consumed, piece, contentLength, m_SessionID);
            consumed += piece;
        }
    }
    offset += consumed;
    if (m_StreamReply->GetBlockSize() == -1)
        m_DropLeftAll = true; // the reply wants nothing more of this body
    if (last) {
        if (m_StreamReply->GetBlockSize() != -1)
            m_StreamReply->NotifyStream(offset, nullptr, received, contentLength, m_SessionID);
        m_StreamReply.reset();
    }
    return consumed;
}

void CHttpSession::DealBrokenPackage(THttpPackage& package)
{
    package.packageVersion = 0xFF;
    const THeaderParser& h = m_HeaderParser;
    if (h.headOK) {
        package.httpVerb = h.httpVerb;
        package.responseCode = h.responseCode;
        package.host = h.host;
        package.url = h.url;
        package.location = h.location;
    }
    if (!m_StreamReply)
        return;
    if (m_StreamReply->NeedNotifyStreamValid()) {
        m_StreamReply->NotifyStreamValid(m_SessionID, NE_BROKEN, h.responseCode, h.contentLength, h.rangeTotal);
    } else {
        const int pending = static_cast<int>(m_StreamBuffer.GetLength());
        m_StreamReply->NotifyStream(m_StreamReceived - pending, nullptr, -1, h.contentLength, m_SessionID);
    }
    m_StreamReply.reset();
}

bool CHttpSession::IsBeenRequested() const { return m_State == 2 && !m_Processor && m_ResponseWritten == -1; }

bool CHttpSession::Response(HttpResponseProcessor* processor)
{
    RouteAnswer answer;
    if (!BeginResponse(processor, answer))
        return false;
    if (!answer.route)
        return true;
    const bool created = answer.Create();
    EndResponse(answer, created);
    return created;
}

bool CHttpSession::BeginResponse(HttpResponseProcessor* processor, RouteAnswer& answer)
{
    if (!processor)
        return ResponseHeaders(404, 0, {});
    m_Processor.reset(processor);
    answer.route.reset(processor);
    answer.op = RefCounterDeleter<THttpResponseOperator>(new THttpResponseOperator(this));
    for (const auto& pair : ParseHeaderMap(m_HeaderParser.headerLines))
        answer.headers.push_back(pair);
    answer.sessionId = m_SessionID;
    answer.host = m_HeaderParser.host;
    answer.url = m_HeaderParser.url;
    m_ResponseOperator = answer.op;
    return true;
}

void CHttpSession::EndResponse(const RouteAnswer& answer, bool created)
{
    if (created || !answer.route)
        return;
    // A route that refused leaves no answer behind (unless the session moved on meanwhile).
    if (m_ResponseOperator.get() == answer.op.get())
        m_ResponseOperator.reset();
    answer.op->Clear();
    if (m_Processor.get() == answer.route.get())
        m_Processor.reset();
}

bool CHttpSession::RefuseRequest(int status)
{
    m_NeedClose = true;
    return ResponseHeaders(status, 0, {{"Connection", "close"}});
}

bool CHttpSession::ResponseHeaders(int status, int size, const HeaderList& headers)
{
    TResponseHeader header;
    header.version = HPV_1_1;
    header.responseCode = status;
    header.responseText = reasonText(status);
    header.contentLength = size;
    header.ApplyExtraHeaders(headers);
    m_ResponseTotal = size;
    m_ResponseWritten = 0;
    if (size == -1)
        header.ApplyExtraHeaders({{"Transfer-Encoding", "chunked"}});
    if (m_HeaderParser.connection == HC_KEEP_ALIVE && header.connection.empty())
        header.connection = "keep-alive";
    return CreateResponseHeader(header) == 0;
}

int CHttpSession::CreateResponseHeader(TResponseHeader& header)
{
    common::AutoLocker hold(m_Lock);
    return header.BuildHeaders(&m_ResponseBuffer) ? 0 : -1;
}

bool CHttpSession::ResponseWrite(const void* data, int length)
{
    if (WriteResponseBody(data, length) && m_OutputWakeup)
        m_OutputWakeup();
    return true;
}

bool CHttpSession::ResponseWriteFile(int descriptor, int64_t offset, int length)
{
    if (length <= 0)
        return length == 0;
    bool added = false;
    {
        common::AutoLocker hold(m_Lock);
        added = AddFileOutput(descriptor, offset, length);
    }
    if (!added) {
        std::vector<char> bytes(static_cast<size_t>(length));
        if (pread(descriptor, bytes.data(), bytes.size(), offset) != length) {
            TraceAlways("http response: %d bytes at %lld of a file cannot be read", length,
                        static_cast<long long>(offset));
            return false;
        }
        WriteResponseBody(bytes.data(), length);
    }
    if (m_OutputWakeup)
        m_OutputWakeup();
    return true;
}

bool CHttpSession::AddFileOutput(int descriptor, int64_t offset, int length)
{
    if (m_ResponseTotal == -1)
        return false; // a chunked body frames every piece in memory
    // Only a continuation joins the waiting part; anything else goes after it in memory.
    if (m_FileLength > 0 && (descriptor != m_FileSource || offset != m_FileOffset + m_FileLength))
        MoveFileOutputToMemory();
    if (descriptor != m_FileSource) {
        CloseFileOutput();
        m_FileDescriptor = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (m_FileDescriptor == -1) {
            TraceAlways("http response: a file descriptor cannot be copied: errno %d", errno);
            return false;
        }
        m_FileSource = descriptor;
    }
    if (m_FileLength == 0)
        m_FileOffset = offset;
    m_FileLength += length;
    m_ResponseWritten += length;
    return true;
}

void CHttpSession::MoveFileOutputToMemory()
{
    if (m_FileLength == 0)
        return;
    std::vector<char> bytes(static_cast<size_t>(m_FileLength));
    if (pread(m_FileDescriptor, bytes.data(), bytes.size(), m_FileOffset) == static_cast<ssize_t>(bytes.size())) {
        m_ResponseBuffer.Add(bytes.data(), bytes.size());
    } else {
        TraceAlways("http response: the part waiting in a file cannot be read, breaking it");
        m_DropLeftAll = true;
    }
    m_FileLength = 0;
}

void CHttpSession::CloseFileOutput()
{
    if (m_FileDescriptor != -1)
        close(m_FileDescriptor);
    m_FileDescriptor = m_FileSource = -1;
    m_FileLength = 0;
}

bool CHttpSession::HasFileOutput()
{
    common::AutoLocker hold(m_Lock);
    return m_FileLength > 0;
}

bool CHttpSession::SendFileOutput(const std::function<long(const char*, int)>& send, long& result)
{
    const bool waiting = SendFilePiece(send, result);
    if (waiting && result > 0 && !HasFileOutput())
        NotifyRoom(); // the part in the file is out
    return waiting;
}

bool CHttpSession::SendFilePiece(const std::function<long(const char*, int)>& send, long& result)
{
    common::AutoLocker hold(m_Lock);
    if (m_FileLength == 0)
        return false;
    // Read anew from the first byte not sent: a socket that took part of the last piece is
    // offered a whole one, as more and smaller sends would cost more than reading again from
    // the page cache what it did not take.
    // One piece buffer serves every response a thread sends: a new response's first bytes wait
    // for no allocation and no clearing of fresh pages.
    thread_local std::vector<char> filePiece(kFilePiece);
    const auto want = static_cast<size_t>(std::min<int64_t>(m_FileLength, kFilePiece));
    const ssize_t got = pread(m_FileDescriptor, filePiece.data(), want, m_FileOffset);
    if (got <= 0) {
        result = static_cast<long>(got);
        return true;
    }
    result = send(filePiece.data(), static_cast<int>(got));
    if (result > 0) {
        m_FileOffset += result;
        m_FileLength -= result;
    }
    return true;
}

bool CHttpSession::WriteResponseBody(const void* data, int length)
{
    common::AutoLocker hold(m_Lock);
    const bool chunked = m_ResponseTotal == -1;
    if (length > 0)
        MoveFileOutputToMemory(); // memory bytes never overtake bytes waiting in a file
    if (length > 0) {
        if (chunked) {
            const std::string size = HttpChunked::ChunkBufferSize(length) + CR_LF;
            m_ResponseBuffer.Add(size.data(), size.size());
        }
        const auto* bytes = static_cast<const char*>(data);
        const int sent = chunked ? 0 : SendAtOnce(bytes, length);
        m_ResponseWritten += length;
        if (sent == length)
            return ResponseWritten(); // only the end of the response is left for the worker
        m_ResponseBuffer.Add(bytes + sent, static_cast<unsigned long>(length - sent));
        if (chunked)
            m_ResponseBuffer.Add(CR_LF, 2);
    } else if (length == 0) {
        if (chunked) {
            const std::string end = HttpChunked::ChunkBufferSize(0) + CR_LF + CR_LF;
            m_ResponseBuffer.Add(end.data(), end.size());
            m_ResponseTotal = m_ResponseWritten.load();
        }
    } else {
        if (chunked)
            m_ResponseTotal = m_ResponseWritten.load();
        if (m_ResponseWritten < m_ResponseTotal)
            m_ResponseWritten = m_ResponseTotal + 1;
    }
    return true;
}

int CHttpSession::SendAtOnce(const char* data, int length)
{
    if (!m_DirectSend || IsOutputTaken())
        return 0;
    // What waits in the response buffer (the head, mostly) goes first in the same send.
    const int queued = static_cast<int>(m_ResponseBuffer.GetLength());
    const int n = m_DirectSend(m_ResponseBuffer.GetBuffer(), queued, data, length);
    if (n <= 0)
        return 0;
    if (n > queued && m_ResponseWritten == 0)
        t_firstBodySent = true;
    if (queued > 0) {
        m_ResponseBuffer.Remove(static_cast<unsigned long>(std::min(n, queued)));
        if (n <= queued)
            return 0; // the body waits behind the rest
    }
    return std::min(n - queued, length);
}

bool CHttpSession::IsOutputTaken() const { return m_OutputHeld || m_PendingOutput.GetLength() || m_FileLength > 0; }

CHttpSession::RoomWait CHttpSession::GetRoomWait(int& room, int& descriptor)
{
    common::AutoLocker hold(m_Lock);
    room = kResponseBufferLimit - static_cast<int>(m_ResponseBuffer.GetLength());
    const bool direct = m_DirectSend && m_SendDescriptor && m_ResponseTotal != -1;
    // On the direct road a write behind bytes the worker has taken would be copied to wait
    // behind them: the writer waits until they are out and then writes to the socket itself.
    if (room <= 0 || (direct && IsOutputTaken()))
        return RoomWait::Drain;
    if (!direct)
        return RoomWait::Ready;
    descriptor = m_SendDescriptor();
    return RoomWait::Socket;
}

void CHttpSession::NotifyRoom()
{
    if (m_ResponseOperator)
        m_ResponseOperator->NotifyRoom();
}

bool CHttpSession::TakeFirstBodySent() { return std::exchange(t_firstBodySent, false); }

int CHttpSession::GetFreeOutputBufferSize()
{
    common::AutoLocker hold(m_Lock);
    return kResponseBufferLimit - static_cast<int>(m_ResponseBuffer.GetLength());
}

bool CHttpSession::ResponseWritten() const
{
    const int written = m_ResponseWritten, total = m_ResponseTotal;
    return written >= 0 && total >= 0 && written >= total;
}

bool CHttpSession::CheckResponseSending()
{
    {
        common::AutoLocker hold(m_Lock);
        if (m_ResponseBuffer.GetLength() || m_FileLength > 0)
            return true;
    }
    return m_Processor && (m_ResponseWritten == -1 || !ResponseWritten());
}

bool CHttpSession::CheckResponseComplete()
{
    if (CheckResponseSending() || !ResponseWritten())
        return false;
    ResponseComplete();
    return true;
}

void CHttpSession::ResponseComplete()
{
    if (m_ResponseOperator)
        m_ResponseOperator->Clear();
    m_ResponseOperator.reset();
    m_Processor.reset();
    {
        common::AutoLocker hold(m_Lock);
        CloseFileOutput();
    }
    m_ResponseTotal = -1;
    m_ResponseWritten = -1;
    m_State = 3;
    m_HeaderParser.Clear();
}

void CHttpSession::BreakResponse()
{
    if (const RefCounterDeleter<HttpResponseProcessor> route = TakeBrokenRoute())
        route->Over(m_SessionID);
}

RefCounterDeleter<HttpResponseProcessor> CHttpSession::TakeBrokenRoute()
{
    RefCounterDeleter<HttpResponseProcessor> route = m_Processor;
    m_Processor.reset();
    return route;
}

} // namespace communicate::detail
