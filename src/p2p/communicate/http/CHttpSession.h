#pragma once

#include "p2p/common/Locker.h"
#include "p2p/communicate/http/CHttpBuffer.h"
#include "p2p/communicate/http/CHttpMultipart.h"
#include "p2p/communicate/http/HttpChunked.h"
#include "p2p/communicate/http/RequestBodyBudget.h"
#include "p2p/communicate/http/THeaderParser.h"
#include "p2p/communicate/http/THttpPackage.h"
#include "p2p/communicate/http/THttpResponseOperator.h"
#include "p2p/communicate/http/TRequestHeader.h"
#include "p2p/communicate/http/TResponseHeader.h"
#include "p2p/communicate/service/HttpResponseProcessor.h"
#include "p2p/communicate/service/THttpStreamReply.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace communicate::detail {

// The state of one HTTP conversation on one connection, as client or as local server.
class CHttpSession {
public:
    // A body that is not streamed is held whole up to this size; a larger one breaks the
    // connection.
    static constexpr int kMaxHeldBody = 32 * 1024 * 1024;
    // The room a route is offered for a response's body. A write on the direct road goes to the
    // socket whole as a rule, so this is also its piece: on loopback a player reads a body sent
    // in pieces of 1 MB with fewer stalls on the socket's lock than one sent in 128 KB pieces.
    static constexpr int kResponseBufferLimit = 1024 * 1024;

    CHttpSession() = default;
    ~CHttpSession();
    CHttpSession(const CHttpSession&) = delete;
    CHttpSession& operator=(const CHttpSession&) = delete;

    void SetSessionID(int64_t id) { m_SessionID = id; }
    // Called after a route wrote response bytes that the worker has to send or finish, from
    // whichever thread wrote them.
    void SetOutputWakeup(std::function<void()> wakeup) { m_OutputWakeup = std::move(wakeup); }
    // Sends body bytes on the writing thread and answers how many the socket took (below 0: none,
    // errno tells why). Used while nothing waits to go out before them but the response's head,
    // which then goes first in the same send: what the socket takes at once is neither copied
    // into the response buffer nor handed to the worker, so a route that writes as fast as the
    // socket takes runs at the socket's pace, as one thread, and a player's first body bytes
    // leave with the head at once. The send takes (head, its length, body, its length).
    using DirectSend = std::function<int(const char*, int, const char*, int)>;
    void SetDirectSend(DirectSend send) { m_DirectSend = std::move(send); }
    // The descriptor of the socket that direct send writes to (-1 once it is closed), for a
    // writer that waits for it to take bytes.
    void SetSendDescriptor(std::function<int()> descriptor) { m_SendDescriptor = std::move(descriptor); }
    // A local server's connection: what its requests hold comes out of the budget all of them
    // share, and a request whose message does not fit is refused from its head, before its body
    // is read (413 when it could never fit, 503 while others hold the room).
    void SetBodyBudget(std::shared_ptr<RequestBodyBudget> budget)
    {
        m_BodyBudget = std::move(budget);
        m_ReceiveBuffer.SetExactGrowth(true);
    }
    // Whether a request was just refused for want of room: its answer waits to go out, and the
    // connection is to be read no further.
    bool TakeBodyRefusal() { return std::exchange(m_RefusalUnsent, false); }
    // The most to receive at once: no more than the request under way still lacks, so that the
    // room made for it at its head is all it takes.
    int LimitReceive(int most) const;
    int64_t GetSessionID() const { return m_SessionID; }
    void SetQueries(const HeaderList& queries) { m_Multipart.SetHttpQueries(queries); }
    void SetUploadFile(const THttpUploadFile& file) { m_Multipart.SetUploadFile(file); }
    void SetStreamReply(THttpStreamReply* reply);
    bool IsHeadOK() const { return m_HeaderParser.headOK; }
    // A streamed reply that has not been handed any body bytes yet.
    bool IsStreamStarting() const { return m_StreamReply && m_StreamReceived == 0; }
    bool NeedReceiveUntilClose() const { return m_HeaderParser.headOK && m_HeaderParser.contentLength == -1; }
    bool IsSessionComplete() const { return m_State == 3 && m_NeedClose; }
    bool CanKeepAlive() const { return m_State == 3 && !m_NeedClose; }
    bool NeedBreak() const { return m_DropLeftAll; }
    bool HasMultipartContent() const { return m_Multipart.NeedRead(); }
    bool CheckMultipartAbort() { return m_Multipart.IsBroken() || (m_Multipart.NeedRead() && m_Multipart.IsAbort()); }

    // Client side.
    int CreateRequestHeader(TRequestHeader& request);
    HeaderList GetStreamHeaders() const;
    bool AddSendContent(const void* data, int length);
    void FlushOutput();

    // Output path.
    bool GetOutputBuffer(const char*& data, int& length);
    void RemoveOutput(int count);

    // Receiving.
    void AddReceiveContent(const void* data, int length);
    // Room at the end of the receive buffer for a socket to receive into, kept with
    // CommitReceived; null while a chunked body is read (it is decoded from a piece of its own).
    char* GetReceiveSpace(int size)
    {
        return m_Chunked ? nullptr : m_ReceiveBuffer.Reserve(static_cast<unsigned long>(size));
    }
    void CommitReceived(int length) { m_ReceiveBuffer.Commit(static_cast<unsigned long>(length)); }
    // True while the body being received is an identity body of a 2xx answer to a streamed reply
    // that takes pipes, and no body byte waits in memory: it may then come with SpliceBody.
    bool SpliceReady();
    // Moves up to most body bytes from the socket through the session's pipe to the stream reply,
    // inside the kernel. Answers as recv does: the count, 0 at the socket's end, below 0 (errno).
    // ParseBuffer is called after it as after a receive, for the body's end.
    int SpliceBody(int socket, int most);
    bool ParseBuffer(int received, THttpPackage& package);
    void DealBrokenPackage(THttpPackage& package);
    void MarkDropLeftAll() { m_DropLeftAll = true; }

    // Server side.
    bool IsBeenRequested() const;
    // No request under way: none came yet, or the last was answered.
    bool IsAwaitingRequest() const { return (m_State == 0 || m_State == 3) && !m_Processor && m_ResponseWritten == -1; }
    // The route's part of an answer, made by BeginResponse for the caller to run once it holds
    // no lock of its own: a route calls back into the client, which takes those locks.
    struct RouteAnswer {
        RefCounterDeleter<HttpResponseProcessor> route; // none: answered at once, without a route
        RefCounterDeleter<THttpResponseOperator> op;
        int64_t sessionId = 0;
        std::string host;
        std::string url;
        HeaderList headers;
        bool Create() { return route->Create(sessionId, host, url, headers, nullptr, 0, op.get()); }
    };
    // Answers the request read: BeginResponse hands the route's part to the caller (no route:
    // a 404 goes out at once; false when it cannot), which runs it and tells EndResponse whether
    // the route created an answer. Response does the three in one.
    bool Response(HttpResponseProcessor* processor);
    bool BeginResponse(HttpResponseProcessor* processor, RouteAnswer& answer);
    void EndResponse(const RouteAnswer& answer, bool created);
    bool ResponseHeaders(int status, int size, const HeaderList& headers);
    // Answers the request read with the status and no body, and closes the connection after it.
    bool RefuseRequest(int status);
    bool ResponseWrite(const void* data, int length);
    // Body bytes that are in a file: read from a descriptor of the session's own after every
    // byte in memory, a piece at a time as the socket takes them, so they need no room here.
    bool ResponseWriteFile(int descriptor, int64_t offset, int length);
    // Offers the next piece of the body that waits in a file to send(data, count), which answers
    // what it sent (below 1: nothing, errno tells why) and gets result; a piece that cannot be
    // read gets what the read answered (0: the file ends before its bytes, below 0: errno tells
    // why). False when no part waits.
    bool SendFileOutput(const std::function<long(const char*, int)>& send, long& result);
    // Bytes of a file wait behind what is in memory.
    bool HasFileOutput();
    int GetFreeOutputBufferSize();
    // Whether this thread sent a response's first body bytes since it last asked (and forgets it).
    static bool TakeFirstBodySent();
    // What a route's writer that wants room waits for: nothing (room holds the free buffer
    // size), a notice of the response operator that held bytes went out or room was made, or
    // the socket of descriptor taking bytes, which a write then sends at once.
    enum class RoomWait { Ready, Drain, Socket };
    RoomWait GetRoomWait(int& room, int& descriptor);
    int CreateResponseHeader(TResponseHeader& header);
    bool CheckResponseSending();
    bool CheckResponseComplete();
    void BreakResponse();
    // The route of an answer broken off, for the caller to tell Over once it holds no lock.
    RefCounterDeleter<HttpResponseProcessor> TakeBrokenRoute();

private:
    bool ParseMessage(int received, THttpPackage& package);
    // Holds what the request under way takes (its whole message when its length is known, and
    // the room its buffer has) out of the budget; false when it was refused for want of it.
    bool BudgetRequest();
    void RefuseBody(int status);
    // Gives the room of a request read back once nothing more waits in the buffer.
    void ReleaseRequestRoom();
    static void MoveInto(CHttpBuffer& to, CHttpBuffer& from);
    // False when the worker has nothing to do for it: the socket took every byte and more are to come.
    bool WriteResponseBody(const void* data, int length);
    // The count of body bytes the direct send took, 0 while bytes the worker took or a file's
    // part wait before them (under m_Lock).
    int SendAtOnce(const char* data, int length);
    // Bytes the worker took to send, or a part waiting in a file (under m_Lock).
    bool IsOutputTaken() const;
    // Tells a writer waiting for room that held bytes went out (without m_Lock).
    void NotifyRoom();
    void DrainChunked();
    bool StreamDelivery(int received);
    // Hands pending body bytes (the last received) to the stream reply: the count it took.
    int Deliver(const unsigned char* data, int pending, int received);
    bool ResponseWritten() const;
    void ResponseComplete();
    void ReadBody(bool streamMode, bool outOfTurn, THttpPackage& package);
    bool OpenPipe();
    void DrainPipe();
    bool AddFileOutput(int descriptor, int64_t offset, int length);
    bool SendFilePiece(const std::function<long(const char*, int)>& send, long& result);
    void MoveFileOutputToMemory();
    void CloseFileOutput();

    CHttpBuffer m_ReceiveBuffer;
    CHttpBuffer m_SendContent;
    CHttpBuffer m_PendingOutput;
    CHttpBuffer m_OutputBuffer;
    unsigned long m_OutputSent = 0; // the bytes of the output buffer already on the wire
    bool m_OutputHeld = false;      // under m_Lock: the output buffer has bytes not on the wire yet
    THeaderParser m_HeaderParser;
    common::Locker m_Lock;
    bool m_NeedClose = false;
    int m_State = 0;
    CHttpMultipart m_Multipart;
    RefCounterDeleter<THttpStreamReply> m_StreamReply;
    int m_StreamReceived = 0;
    CHttpBuffer m_StreamBuffer;
    std::unique_ptr<HttpChunked> m_Chunked;
    int m_Pipe[2] = {-1, -1}; // read, write: made on the first spliced body
    int m_PipeSize = 0;
    bool m_PipeFailed = false;
    RefCounterDeleter<HttpResponseProcessor> m_Processor;
    std::atomic<int> m_ResponseTotal{-1};
    std::atomic<int> m_ResponseWritten{-1};
    CHttpBuffer m_ResponseBuffer;
    RefCounterDeleter<THttpResponseOperator> m_ResponseOperator;
    // The part of the body that waits in a file (under m_Lock): the session's own descriptor, the
    // writer's descriptor it was copied from, and the bytes still to send.
    int m_FileDescriptor = -1;
    int m_FileSource = -1;
    int64_t m_FileOffset = 0;
    int64_t m_FileLength = 0;
    int64_t m_SessionID = 0;
    bool m_MultipartSending = false;
    bool m_DropLeftAll = false;
    bool m_BodyCut = false;
    std::shared_ptr<RequestBodyBudget> m_BodyBudget;
    size_t m_BudgetHeld = 0;
    bool m_BodyRefused = false;  // the rest of the connection is not read
    bool m_RefusalUnsent = false;
    std::function<void()> m_OutputWakeup;
    DirectSend m_DirectSend;
    std::function<int()> m_SendDescriptor;
};

} // namespace communicate::detail
