#include "p2p/communicate/http/HttpClient.h"

#include "p2p/common/Clock.h"
#include "p2p/common/StringUtil.h"
#include "p2p/communicate/http/CommandEnvelope.h"
#include "p2p/communicate/http/HttpUrl.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cassert>
#include <cerrno>
#include <map>
#include <sched.h>
#include <vector>

namespace communicate::detail {

namespace {
constexpr int kReadPiece = 65536;
constexpr int kFirstPiece = 16384;
constexpr int kSendBudget = 16;
constexpr int kReceiveBudget = 256 * 1024;
constexpr int kSplicePiece = 1024 * 1024;
} // namespace

HttpClient::CHttpPack::~CHttpPack()
{
    session.reset();
    socket.reset();
}

void HttpClient::CHttpPack::MarkDeleted()
{
    deleted = true;
    socket->MarkNotActive();
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() { Stop(); }

void HttpClient::SetReceiveNotify(void* context, ReceiveNotify notify)
{
    context_ = context;
    notify_ = notify;
}

bool HttpClient::Start(int serverPort)
{
    listener_.Init(serverPort);
    listener_.SetTcpAcceptNotify(this, &HttpClient::AcceptNotify);
    // The server's worker accepts its connections itself: a player's request is read in the
    // pass that accepted it, not after a hand-over from another thread. Outgoing requests have a
    // worker of their own, so receiving from an origin and sending to a player run side by side.
    if (listener_.InitSocket())
        serverWorker_.SetListenSocket(listener_.GetSocket(), [this] { listener_.AcceptAll(); });
    else
        TraceAlways("local http server is not listening");
    worker_.SetTcpWorkNotify(this, &HttpClient::WorkNotify);
    serverWorker_.SetTcpWorkNotify(this, &HttpClient::WorkNotify);
    return worker_.Start() && serverWorker_.Start();
}

void HttpClient::Stop()
{
    worker_.Stop();
    serverWorker_.Stop();
    listener_.Stop();
    std::map<int, PackPtr> table;
    {
        common::AutoLocker hold(tableLock_);
        table.swap(table_);
    }
    // Routes are told with no lock held: they call back into the client.
    for (auto& [fd, pack] : table) {
        RefCounterDeleter<HttpResponseProcessor> route;
        {
            std::lock_guard<std::mutex> packHold(pack->lock);
            route = pack->session->TakeBrokenRoute();
            pack->socket->Close();
        }
        if (route)
            route->Over(pack->sessionId);
    }
}

// The server's worker polls the listening socket, so it stands still while the descriptor
// changes; the connections it serves wait for that moment and go on.
void HttpClient::ReinitSocket()
{
    const bool running = serverWorker_.IsRunning();
    serverWorker_.Stop();
    if (listener_.ReinitSocket()) {
        serverWorker_.SetListenSocket(listener_.GetSocket(), [this] { listener_.AcceptAll(); });
    } else {
        serverWorker_.SetListenSocket(-1, nullptr);
        TraceAlways("local http server is not listening");
    }
    if (running)
        serverWorker_.Start();
}

int HttpClient::GetHttpServerPort() const { return listener_.IsListening() ? listener_.GetPort() : 0; }

int64_t HttpClient::GenerateSerial(int64_t x) { return x + (static_cast<int64_t>(GetTickCount()) << 32); }

bool HttpClient::ParseUrl(const std::string& url, TInAddr& address, int& port, std::string& path, std::string& host)
{
    return ParseHttpUrl(url, address, port, path, host);
}

bool HttpClient::Post(const std::string& url, bool asGet, int64_t serial, int64_t sessionId, const unsigned char* data,
                      int length, THttpStreamReply* reply, const HeaderList* extraHeaders, bool keepAlive,
                      const HeaderList* queries, const THttpUploadFile* upload, const std::string& serverAddress,
                      const ProxyParams* proxy)
{
    TInAddr address;
    int port = 0;
    std::string path, host;
    if (!ParseUrl(url, address, port, path, host))
        return false;
    CommandSendType type = CST_CLASS_TCP | CST_VERSION_PLAIN_HTTP;
    if (asGet)
        type |= CST_FLAG_GET;
    if (keepAlive)
        type |= CST_FLAG_KEEP_ALIVE;
    return Post(type, address, port, serial, sessionId, data, length, path, host, reply, extraHeaders, queries, upload,
                serverAddress, proxy);
}

bool HttpClient::ResolveProxy(const ProxyParams& params, ProxyTarget& target)
{
    assert(!(params.proxy && params.proxyHost));
    if (params.proxyHost) {
        target = {*params.proxyHost, params.proxyPort, params.proxyUser, params.proxyPassword};
        return true;
    }
    if (!params.proxy)
        return false;
    const std::string resolved = ResolveHost(params.proxy->host);
    const in_addr_t a = resolved.empty() ? INADDR_NONE : inet_addr(resolved.c_str());
    if (a == INADDR_NONE || a == 0)
        return false;
    target = {TInAddr::FromLong(a), params.proxy->port, params.proxy->user, params.proxy->password};
    return true;
}

void HttpClient::RequestTemplate(TRequestHeader& request, CommandSendType type, const TInAddr& address, int port,
                                 const std::string& path, const std::string& host, const ProxyTarget* proxy)
{
    const std::string connection = CommandHasFlag(type, CST_FLAG_KEEP_ALIVE) ? "keep-alive" : "close";
    const std::string target = path.empty() ? "/" : path;
    const std::string hostAndPort = address.ToString() + common::Format(":%d", port);
    if (!proxy) {
        request.url = target;
        request.connection = connection;
    } else {
        const bool tunnel = CommandHasFlag(type, CST_FLAG_PROXY) && request.httpVerb == HV_CONNECT;
        const std::string slash = target[0] == '/' ? "" : "/";
        request.url = tunnel ? hostAndPort : "http://" + (host.empty() ? hostAndPort : host) + slash + target;
        if (CommandHasFlag(type, CST_FLAG_PROXY))
            request.contentType = "text/html";
        request.proxyConnection = connection;
        if (!proxy->user.empty()) {
            const std::string login = proxy->user + ":" + proxy->password;
            request.proxyAuthorization = "Basic " + Base64Encode(login.data(), static_cast<int>(login.size()));
        }
    }
    request.version = HPV_1_1;
    if (request.contentType.empty())
        request.contentType = "*/*";
    request.contentLength = 0;
    if (request.host.empty())
        request.host = !host.empty() ? host : port != 80 ? hostAndPort : address.ToString();
}

bool HttpClient::Post(CommandSendType type, const TInAddr& address, int port, int64_t serial, int64_t sessionId,
                      const unsigned char* data, int length, const std::string& path, const std::string& host,
                      THttpStreamReply* reply, const HeaderList* extraHeaders, const HeaderList* queries,
                      const THttpUploadFile* upload, const std::string& serverAddress, const ProxyParams* proxy)
{
    ProxyTarget through;
    const bool viaProxy = proxy && (proxy->proxy || proxy->proxyHost);
    if (viaProxy && !ResolveProxy(*proxy, through)) {
        TraceAlways("http: the proxy %s does not resolve", proxy->proxy->host.c_str());
        return false;
    }
    TRequestHeader request;
    request.userAgent = userAgent_;
    if (extraHeaders)
        request.ApplyExtraHeaders(*extraHeaders);

    std::vector<unsigned char> body;
    if (CommandIsVersion(type, CST_VERSION_ENVELOPE)) {
        body.resize(static_cast<size_t>(length) + CommandEnvelope::kHeaderSize);
        int bodyLength = static_cast<int>(body.size());
        CommandEnvelope::EncryptTcpBufferV1(data, length, body.data(), &bodyLength);
    } else if (data && length > 0) {
        body.assign(data, data + length);
    }
    const bool asGet = CommandHasFlag(type, CST_FLAG_GET);
    request.httpVerb = asGet ? HV_GET : HV_POST;
    std::string target = path.empty() ? "/" : path;
    if (asGet) {
        if (queries) {
            for (const auto& [name, value] : *queries) {
                target += target.find('?') == std::string::npos ? "?" : "&";
                target += name + "=" + UrlEncode(value);
            }
        }
        if (!body.empty()) {
            target += target.find('?') == std::string::npos ? "?content=" : "&content=";
            target += common::BinToHex(body.data(), static_cast<int>(body.size()));
            body.clear();
        }
    }
    RequestTemplate(request, type, address, port, target, host, viaProxy ? &through : nullptr);
    request.serverAddress = serverAddress;
    request.contentLength = static_cast<int>(body.size());

    PackPtr pack;
    if (sessionId != 0) {
        common::AutoLocker hold(tableLock_);
        for (auto& [fd, candidate] : table_)
            if (candidate->sessionId == sessionId)
                pack = candidate;
    }
    std::unique_lock<std::mutex> packHold;
    if (pack) {
        packHold = std::unique_lock<std::mutex>(pack->lock);
        if (pack->deleted || pack->socket->IsNotActive() || !pack->session->CanKeepAlive()) {
            packHold.unlock();
            pack.reset();
        }
    }
    const bool fresh = !pack;
    if (fresh) {
        auto socket = std::make_unique<CTcpSocket>();
        if (!(viaProxy ? socket->Connect(through.address, through.port) : socket->Connect(address, port)))
            return false;
        if (!CommandIsVersion(type, CST_VERSION_ENVELOPE))
            socket->SetTimeout(30);
        pack = std::make_shared<CHttpPack>();
        pack->sessionId = GenerateSerial(socket->GetSocket());
        pack->socket = std::move(socket);
        pack->session = std::make_unique<CHttpSession>();
        pack->session->SetSessionID(pack->sessionId);
        // A body that goes to a file for a player of the local server is received by that
        // server's worker: the player's bytes go out in the same pass, with no hand-over
        // between the two workers for each piece.
        pack->onServerWorker = reply && reply->TakesPipe();
        if (queries && !asGet)
            pack->session->SetQueries(*queries);
        if (upload) {
            assert(!asGet);
            pack->session->SetUploadFile(*upload);
        }
        packHold = std::unique_lock<std::mutex>(pack->lock);
    }
    pack->serial = serial;
    if (reply || !fresh)
        pack->session->SetStreamReply(reply);
    const bool posted = pack->session->CreateRequestHeader(request) == 0
        && (body.empty() || pack->session->AddSendContent(body.data(), static_cast<int>(body.size())));
    if (!posted) {
        pack->MarkDeleted();
        return false;
    }
    pack->session->FlushOutput();
    pack->needNewSend = true;
    pack->socket->SetNeedSending(true);
    // A fresh connection that is already made (as on loopback) gets its request from here: the
    // worker, which only joins it in its next pass, is not waited for. No other thread sees the
    // connection yet.
    if (fresh && pack->socket->CheckConnectedNow())
        Send(*pack, kSendBudget);
    packHold.unlock();
    if (fresh) {
        common::AutoLocker hold(tableLock_);
        table_[pack->socket->GetSocket()] = pack;
        WorkerOf(*pack).AddSocket(pack->socket.get());
    } else {
        WorkerOf(*pack).Wake(); // a request on a kept connection goes out now, not at the next poll timeout
    }
    return true;
}

void HttpClient::AcceptNotify(void* context, int descriptor, const TInAddr& peer, int port)
{
    auto* self = static_cast<HttpClient*>(context);
    auto pack = std::make_shared<CHttpPack>();
    pack->socket = std::make_unique<CTcpSocket>();
    pack->socket->Accept(descriptor, peer, port);
    pack->socket->DisableTimeout();
    pack->sessionId = GenerateSerial(descriptor);
    pack->session = std::make_unique<CHttpSession>();
    pack->session->SetSessionID(pack->sessionId);
    pack->session->SetBodyBudget(self->requestBudget_);
    pack->onServerWorker = true;
    // Output written on the server's worker goes out in the sweep that ends its pass; only other
    // threads need to end its wait.
    pack->session->SetOutputWakeup([self] {
        if (!self->serverWorker_.IsWorkerThread())
            self->serverWorker_.Wake();
    });
    // The session lives no longer than its socket: the pack lets go of the session first.
    CTcpSocket* socket = pack->socket.get();
    pack->session->SetDirectSend([socket](const char* head, int headLength, const char* data, int length) {
        return socket->SendGuarded(head, headLength, data, length);
    });
    pack->session->SetSendDescriptor([socket] { return socket->GetSocket(); });
    common::AutoLocker hold(self->tableLock_);
    self->table_[descriptor] = pack;
    self->serverWorker_.AddSocket(pack->socket.get());
}

HttpClient::PackPtr HttpClient::Find(int descriptor)
{
    common::AutoLocker hold(tableLock_);
    auto it = table_.find(descriptor);
    return it == table_.end() ? nullptr : it->second;
}

void HttpClient::WorkNotify(void* context, CTcpSocket* socket, CTcpWorker::KTcpEvent event, int value)
{
    auto* self = static_cast<HttpClient*>(context);
    if (event == CTcpWorker::TE_TICK) {
        self->Sweep(self->serverWorker_.IsWorkerThread());
        return;
    }
    assert(event == CTcpWorker::TE_CONNECT || event == CTcpWorker::TE_RECEIVE || event == CTcpWorker::TE_SEND);
    const PackPtr pack = self->Find(socket->GetSocket());
    if (!pack || pack->socket.get() != socket)
        return;
    if (event == CTcpWorker::TE_CONNECT) {
        if (value != 0) {
            std::lock_guard<std::mutex> hold(pack->lock);
            pack->MarkDeleted();
        }
    } else if (event == CTcpWorker::TE_RECEIVE) {
        self->Receive(pack);
    } else {
        std::lock_guard<std::mutex> hold(pack->lock);
        self->Send(*pack, kSendBudget);
    }
    // A player just sent its first bytes runs before this thread goes on (receiving the rest of
    // its video, mostly): on a core they share, the player would otherwise wait out the worker's
    // whole time slice, and that wait would be its first byte's. With the core to itself, the
    // yield returns at once. No lock is held here.
    if (CHttpSession::TakeFirstBodySent())
        sched_yield();
}

TReceivePackageBuffer HttpClient::MakeBuffer(const CHttpPack& pack, THttpPackage& package) const
{
    TReceivePackageBuffer buffer;
    buffer.from.addr = pack.socket->GetHost();
    buffer.from.port = pack.socket->GetPort();
    buffer.packageVersion = package.packageVersion;
    buffer.kind = package.httpVerb;
    buffer.protocolVersion = package.version;
    buffer.status = package.responseCode;
    buffer.host = package.host;
    buffer.target = package.url;
    buffer.location = package.location;
    buffer.sessionId = pack.sessionId;
    buffer.valid = package.validPackage;
    buffer.TakeMemory(std::move(package.content));
    return buffer;
}

void HttpClient::Receive(const PackPtr& pack)
{
    std::vector<TReceivePackageBuffer> delivered;
    {
        std::lock_guard<std::mutex> hold(pack->lock);
        if (pack->deleted)
            return;
        CHttpSession& session = *pack->session;
        // One piece buffer serves every connection of a worker.
        thread_local std::vector<char> readPiece(kReadPiece);
        char* piece = readPiece.data();
        int total = 0;
        // A streamed body's first bytes are handed on after one small piece: the player waits
        // for them, and a larger one would first be written to its file and read back whole.
        const int budget = session.IsStreamStarting() ? kFirstPiece : kReceiveBudget;
        for (;;) {
            // A body that can go to its file from the socket directly is not read here at all.
            const bool spliced = session.SpliceReady();
            const int most =
                session.LimitReceive(session.IsStreamStarting() ? kFirstPiece : spliced ? kSplicePiece : kReadPiece);
            char* into = spliced ? nullptr : session.GetReceiveSpace(most);
            int n = 0;
            if (spliced) {
                pack->socket->UpdateLastActiveTick();
                n = session.SpliceBody(pack->socket->GetSocket(), most);
            } else {
                n = pack->socket->RecvBuffer(into ? into : piece, most);
            }
            if (n > 0) {
                if (into)
                    session.CommitReceived(n);
                else if (!spliced)
                    session.AddReceiveContent(piece, n);
                total += n;
                if (n < most && !session.NeedReceiveUntilClose())
                    break;
                if (session.NeedBreak())
                    break;
                // A fast sender would be read to its end before anything is handed on: what has
                // come is handled, and the next poll goes on reading.
                if (total >= budget)
                    break;
            } else if (n == 0) {
                total = 0;
                session.AddReceiveContent(piece, 0);
                pack->socket->ShutdownRecv();
                break;
            } else if (errno == EINTR) {
                continue;
            } else {
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    pack->MarkDeleted();
                    total = -1;
                }
                break;
            }
        }
        if (pack->broken)
            total = -1;
        // Several messages may have arrived at once (a reply and the next on a kept connection).
        for (;;) {
            THttpPackage package;
            if (!session.ParseBuffer(total, package)) {
                if (session.TakeBodyRefusal())
                    SendRefusal(*pack);
                else if (session.NeedBreak())
                    pack->socket->Shutdown();
                break;
            }
            TReceivePackageBuffer buffer = MakeBuffer(*pack, package);
            bool drop = false;
            if (package.httpVerb == HV_RESPONSE) {
                if (pack->socket->IsFromAccept() || pack->serial == 0) { // a response nobody asked for
                    TraceAlways("http: unasked response on a connection, closing it");
                    drop = true;
                }
                buffer.serial = pack->serial;
                pack->serial = 0;
            } else {
                if (!pack->socket->IsFromAccept()) { // a request on an outgoing connection
                    TraceAlways("http: request on an outgoing connection, closing it");
                    drop = true;
                } else if (package.badHost && package.validPackage) {
                    // Which host it is for is open: no route sees it. An invalid request (one
                    // that came while the last answer is still going out cannot be answered
                    // before it) closes the connection below instead, as every invalid one does.
                    TraceAlways("http server: a request without exactly one Host line, answered 400");
                    session.RefuseRequest(400);
                    SendRefusal(*pack);
                    break;
                }
                pack->serial = GenerateSerial(pack->socket->GetSocket());
                buffer.serial = pack->serial;
            }
            if (drop) {
                pack->MarkDeleted();
                break;
            }
            const bool close = package.connection == HC_CLOSE;
            if (package.httpVerb == HV_RESPONSE && (!package.validPackage || close))
                pack->socket->Shutdown();
            else if (package.httpVerb != HV_RESPONSE && close)
                pack->socket->ShutdownRecv();
            if (!package.validPackage)
                pack->MarkDeleted();
            delivered.push_back(std::move(buffer));
            if (!package.validPackage || package.httpVerb != HV_RESPONSE)
                break; // a request is answered before the next one is read
        }
    }
    for (const TReceivePackageBuffer& buffer : delivered)
        Deliver(buffer);
}

// The connection is read no further: the refusal its session holds goes out, and it closes.
void HttpClient::SendRefusal(CHttpPack& pack)
{
    pack.socket->ShutdownRecv();
    pack.needNewSend = true;
    pack.socket->SetNeedSending(true);
}

void HttpClient::Deliver(const TReceivePackageBuffer& buffer)
{
    if (notify_)
        notify_(context_, buffer);
}

void HttpClient::Send(CHttpPack& pack, int budget)
{
    CHttpSession& session = *pack.session;
    int lastLength = 0;
    while (budget > 0) {
        const char* data = nullptr;
        int length = 0;
        if (!session.GetOutputBuffer(data, length)) {
            // What waits in a file goes out after everything in memory.
            if (!SendFileOutput(pack, budget, lastLength))
                return;
            break;
        }
        lastLength = length;
        const bool fileFollows = session.HasFileOutput();
        int sent = 0;
        bool stop = false;
        while (sent < length && budget > 0) {
            --budget;
            int n = fileFollows && sent == 0 ? SendWithFilePiece(pack, data, length) : -1;
            if (n < 0)
                n = pack.socket->SendBuffer(data + sent, length - sent);
            if (n > 0) {
                sent += n;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    pack.MarkDeleted();
                stop = true;
                break;
            }
        }
        session.RemoveOutput(sent);
        if (sent > 0 && roomNotify_ && pack.socket->IsFromAccept())
            roomNotify_();
        if (stop)
            return;
    }
    if (session.CheckResponseComplete())
        pack.serial = 0;
    if ((budget == 0 && session.HasMultipartContent()) || session.CheckResponseSending()) {
        pack.needNewSend = true;
        if (lastLength > 0)
            pack.socket->SetNeedSending(true);
    } else if (budget > 0 && session.HasMultipartContent()) {
        pack.MarkDeleted();
        pack.socket->ShutdownSend();
    } else if (session.IsSessionComplete()) {
        pack.socket->ShutdownSend();
    }
}

// A response's head goes out with the first bytes of the file behind it in one send: a player
// woken by the head alone would find no body byte yet and wait again, and a head held back until
// the file's bytes are read waits as long as this thread is kept from sending them.
int HttpClient::SendWithFilePiece(CHttpPack& pack, const char* data, int length)
{
    int headSent = -1;
    long fileSent = 0;
    pack.session->SendFileOutput(
        [&](const char* piece, int count) {
            const int n = pack.socket->SendBuffers(data, length, piece, count);
            headSent = n < 0 ? -1 : std::min(n, length);
            return static_cast<long>(n < 0 ? n : n - headSent);
        },
        fileSent);
    return headSent;
}

bool HttpClient::SendFileOutput(CHttpPack& pack, int& budget, int& lastLength)
{
    while (budget > 0) {
        long n = 0;
        const bool waiting = pack.session->SendFileOutput(
            [&](const char* data, int count) {
                lastLength = count;
                return static_cast<long>(pack.socket->SendBuffer(data, count));
            },
            n);
        const int error = errno; // of the send, or of the read when the file could not be read
        if (!waiting)
            return true;
        --budget;
        if (n > 0 || (n < 0 && error == EINTR))
            continue;
        if (n == 0) {
            // A file shorter than its promised bytes ends the response as a failed send does.
            TraceAlways("http response: the file of a response ends before its bytes");
            pack.MarkDeleted();
        } else if (error != EAGAIN && error != EWOULDBLOCK) {
            pack.MarkDeleted(); // the player went away
        }
        return false;
    }
    return true;
}

void HttpClient::CheckSend(CHttpPack& pack)
{
    if (pack.socket->IsConnected() && (pack.needNewSend || pack.session->CheckResponseSending())) {
        pack.needNewSend = false;
        Send(pack, kSendBudget);
    }
}

void HttpClient::Sweep(bool serverWorker)
{
    std::vector<PackPtr> live, removed;
    {
        common::AutoLocker hold(tableLock_);
        for (auto it = table_.begin(); it != table_.end();) {
            if (it->second->onServerWorker != serverWorker) {
                ++it; // the other worker's connection
            } else if (it->second->IsNeedDeleted()) {
                removed.push_back(it->second);
                it = table_.erase(it);
            } else {
                live.push_back(it->second);
                ++it;
            }
        }
    }
    for (const PackPtr& pack : live) {
        std::lock_guard<std::mutex> hold(pack->lock);
        if (HeadOverdue(*pack)) {
            TraceAlways("http server: no whole request within %u ms, closing the connection", headTimeoutMs_);
            pack->MarkDeleted();
        } else if (pack->session->NeedBreak())
            pack->socket->Shutdown();
        else if (pack->session->CheckMultipartAbort())
            pack->MarkDeleted();
        else
            CheckSend(*pack);
    }
    for (const PackPtr& pack : removed) {
        TReceivePackageBuffer broken;
        bool report = false;
        RefCounterDeleter<HttpResponseProcessor> route; // told below, with the lock let go
        {
            std::lock_guard<std::mutex> hold(pack->lock);
            pack->deleted = true;
            pack->socket->Shutdown();
            pack->socket->Close();
            if (pack->socket->IsFromAccept()) {
                route = pack->session->TakeBrokenRoute();
            } else if (pack->serial != 0) {
                THttpPackage package;
                pack->session->DealBrokenPackage(package);
                broken = MakeBuffer(*pack, package);
                broken.serial = pack->serial;
                broken.packageVersion = 0xFF;
                pack->serial = 0;
                report = true;
            }
        }
        if (route)
            route->Over(pack->sessionId);
        if (report)
            Deliver(broken);
    }
}

// Half a request and then silence, or a head dripped byte by byte, would hold a connection for
// ever: the head has a deadline. A request being answered has none.
bool HttpClient::HeadOverdue(CHttpPack& pack) const
{
    if (!pack.socket->IsFromAccept() || !pack.session->IsAwaitingRequest()) {
        pack.awaitingHead = false;
        return false;
    }
    const uint32_t now = GetTickCount();
    if (!pack.awaitingHead) {
        pack.awaitingHead = true;
        pack.awaitingSince = now;
        return false;
    }
    return now - pack.awaitingSince > headTimeoutMs_;
}

bool HttpClient::Response(int64_t sessionId, HttpResponseProcessor* processor)
{
    PackPtr pack;
    {
        common::AutoLocker hold(tableLock_);
        for (auto& [fd, candidate] : table_)
            if (candidate->sessionId == sessionId)
                pack = candidate;
    }
    if (!pack)
        return false;
    CHttpSession::RouteAnswer answer;
    {
        std::lock_guard<std::mutex> hold(pack->lock);
        if (pack->deleted || !pack->session->IsBeenRequested() || !pack->session->BeginResponse(processor, answer))
            return false;
        if (!answer.route) {
            pack->needNewSend = true;
            pack->socket->SetNeedSending(true);
            return true;
        }
    }
    // The route's code runs with the connection's lock let go: it may call back into the client,
    // which takes the table's lock and then a connection's, as Request does.
    const bool created = answer.Create();
    std::lock_guard<std::mutex> hold(pack->lock);
    pack->session->EndResponse(answer, created);
    if (created && !pack->deleted) {
        pack->needNewSend = true;
        pack->socket->SetNeedSending(true);
    }
    return created;
}

} // namespace communicate::detail
