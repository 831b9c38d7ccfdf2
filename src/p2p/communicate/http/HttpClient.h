#pragma once

#include "p2p/common/Locker.h"
#include "p2p/communicate/http/CHttpSession.h"
#include "p2p/communicate/http/CTcpListener.h"
#include "p2p/communicate/http/CTcpSocket.h"
#include "p2p/communicate/http/CTcpWorker.h"
#include "p2p/communicate/http/TProxy.h"
#include "p2p/communicate/service/CommandSendType.h"
#include "p2p/communicate/service/TReceivePackageBuffer.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace communicate::detail {

// The one HTTP engine of the core: it sends requests (whole or streamed replies, command posts)
// and is the local HTTP server, over one connection table served by two worker threads, one for
// outgoing requests and one for the server's connections.
class HttpClient {
public:
    using ReceiveNotify = void (*)(void* context, const TReceivePackageBuffer& buffer);

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void SetReceiveNotify(void* context, ReceiveNotify notify);
    // Called on the server's worker thread after it sent part of a response: the
    // response has room again, so a route that writes as room allows can go on.
    void SetRoomNotify(std::function<void()> notify) { roomNotify_ = std::move(notify); }
    // The time a connection to the local server has to send a whole request head, from its
    // opening or its last answer; past it the connection is closed. Set before Start.
    void SetRequestHeadTimeout(int milliseconds) { headTimeoutMs_ = static_cast<uint32_t>(milliseconds); }
    // Starts the local server on the port (the next free one when it is taken) and the workers.
    bool Start(int serverPort = 7800);
    void Stop();
    // Re-creates the local server's listening socket; connections already accepted stay.
    void ReinitSocket();
    int GetHttpServerPort() const;
    bool Response(int64_t sessionId, HttpResponseProcessor* processor);

    // The proxy a request goes through: a proxy setting, or a proxy address with its port, user
    // and password; giving both is a programming error, and neither sends the request straight.
    struct ProxyParams {
        const TProxy* proxy = nullptr;
        const TInAddr* proxyHost = nullptr;
        int proxyPort = 0;
        std::string proxyUser;
        std::string proxyPassword;
    };
    // A proxy as a request is sent through it.
    struct ProxyTarget {
        TInAddr address;
        int port = 0;
        std::string user; // empty: the proxy is not asked to authorize
        std::string password;
    };

    // Url form: a GET or POST of plain HTTP. A server address that is not empty goes in a
    // "ServerAddr" line, as with the address form.
    bool Post(const std::string& url, bool asGet, int64_t serial, int64_t sessionId, const unsigned char* data,
              int length, THttpStreamReply* reply, const HeaderList* extraHeaders, bool keepAlive,
              const HeaderList* queries = nullptr, const THttpUploadFile* upload = nullptr,
              const std::string& serverAddress = std::string(), const ProxyParams* proxy = nullptr);
    // Address form, with the send type's version and flags. A connection is reused only when the
    // session id names one whose session can be kept alive; otherwise a new one is made (to the
    // proxy, for a request through one).
    bool Post(CommandSendType type, const TInAddr& address, int port, int64_t serial, int64_t sessionId,
              const unsigned char* data, int length, const std::string& path, const std::string& host,
              THttpStreamReply* reply, const HeaderList* extraHeaders, const HeaderList* queries = nullptr,
              const THttpUploadFile* upload = nullptr, const std::string& serverAddress = std::string(),
              const ProxyParams* proxy = nullptr);

    // Fills a request's target, version, connection, content type and host lines for the verb it
    // holds and the send type's flags. Through a proxy the target is absolute (with flag
    // CST_FLAG_PROXY, a CONNECT names the address and port alone), the connection is the
    // proxy's, and a proxy user gets a Basic authorization.
    static void RequestTemplate(TRequestHeader& request, CommandSendType type, const TInAddr& address, int port,
                                const std::string& path, const std::string& host, const ProxyTarget* proxy);
    // The proxy of the parameters, its host name resolved; false when it names none or its host
    // does not resolve.
    static bool ResolveProxy(const ProxyParams& params, ProxyTarget& target);

    static bool ParseUrl(const std::string& url, TInAddr& address, int& port, std::string& path, std::string& host);
    static int64_t GenerateSerial(int64_t x);

private:
    struct CHttpPack {
        ~CHttpPack();
        void MarkDeleted();
        bool IsNeedDeleted() const { return socket->IsNotActive() && !socket->IsWorking(); }

        std::mutex lock; // the worker and a posting thread both touch the session
        std::unique_ptr<CTcpSocket> socket;
        std::unique_ptr<CHttpSession> session;
        int64_t serial = 0;
        int64_t sessionId = 0;
        bool deleted = false;
        bool broken = false;
        bool needNewSend = false;
        bool onServerWorker = false; // served by the local server's worker, not the outgoing one
        bool awaitingHead = false;   // an accepted connection between requests
        uint32_t awaitingSince = 0;  // the tick it began to wait for a request head
    };
    using PackPtr = std::shared_ptr<CHttpPack>;

    static void WorkNotify(void* context, CTcpSocket* socket, CTcpWorker::KTcpEvent event, int value);
    static void AcceptNotify(void* context, int descriptor, const TInAddr& peer, int port);
    PackPtr Find(int descriptor);
    void Receive(const PackPtr& pack);
    void Send(CHttpPack& pack, int budget);
    // Sends the memory bytes with the file's next piece behind them: the count of memory bytes
    // sent, or -1 when nothing was (the file piece could not be read, or errno tells why).
    int SendWithFilePiece(CHttpPack& pack, const char* data, int length);
    bool SendFileOutput(CHttpPack& pack, int& budget, int& lastLength);
    void CheckSend(CHttpPack& pack);
    // An accepted connection that has waited for a request head longer than allowed.
    bool HeadOverdue(CHttpPack& pack) const;
    // The pass-end work of one worker: its connections only, the local server's or the outgoing.
    void Sweep(bool serverWorker);
    CTcpWorker& WorkerOf(const CHttpPack& pack) { return pack.onServerWorker ? serverWorker_ : worker_; }
    void Deliver(const TReceivePackageBuffer& buffer);
    static void SendRefusal(CHttpPack& pack);
    TReceivePackageBuffer MakeBuffer(const CHttpPack& pack, THttpPackage& package) const;

    std::map<int, PackPtr> table_;
    common::Locker tableLock_;
    CTcpWorker worker_;       // outgoing requests
    CTcpWorker serverWorker_; // the local server: its listening socket and accepted connections
    // What the request bodies of the local server's connections hold together. The only bodies
    // it is sent are peers' command envelopes of some kilobytes; its route serves GETs.
    static constexpr size_t kRequestBodyBudget = 4 * 1024 * 1024;
    std::shared_ptr<RequestBodyBudget> requestBudget_ = std::make_shared<RequestBodyBudget>(kRequestBodyBudget);
    CTcpListener listener_;
    ReceiveNotify notify_ = nullptr;
    void* context_ = nullptr;
    std::function<void()> roomNotify_;
    std::string userAgent_;
    uint32_t headTimeoutMs_ = 30000;
};

} // namespace communicate::detail
