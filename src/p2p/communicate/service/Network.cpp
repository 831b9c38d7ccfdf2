/*
 * Runs the network thread and sorts what arrives. Start launches the thread, Work sets up the
 * server list and both clients there, and then loops over delegate timeouts and route checks until
 * Stop. Both clients report through ReceiveUdpCallback to ReceiveUdp, which calls the observers
 * and then follows a redirect, hands a request to a route or completes a delegate. A streamed
 * request is tied to its answer by its serial, which is registered before the request is posted.
 * mainLock_ covers observers and delegates, routesLock_ the routes.
 */
#include "p2p/communicate/service/Network.h"

#include "p2p/common/Clock.h"
#include "p2p/common/StringUtil.h"
#include "p2p/communicate/http/HttpUrl.h"
#include "p2p/communicate/service/ServiceList.h"
#include "p2p/communicate/udp/UdpClient.h"

#include <cassert>

namespace communicate::detail {

Network::CommandSyncDelegate::~CommandSyncDelegate()
{
    if (reply)
        reply->Release();
}

// Takes the new reference before it drops the old one, so setting the same reply again cannot
// bring its count to 0 in between. The timeout becomes the largest 32-bit value, which no elapsed
// time exceeds: a delegate with a reply ends by completion, cancelling or Stop, not by the scan.
void Network::CommandSyncDelegate::Set(int64_t s, THttpStreamReply* r)
{
    serial = s;
    if (r)
        r->AddRef();
    if (reply)
        reply->Release();
    reply = r;
    timeout = 0xFFFFFFFFu;
}

bool Network::CommandSyncDelegate::IsTimeout() const
{
    // The 32-bit subtraction stays right when the tick counter wraps: a start at 0xFFFFFFF0 and a
    // present tick of 0x10 give 32.
    return static_cast<uint32_t>(GetTickCount() - startTime) > timeout;
}

Network::Network()
    : http_(std::make_unique<HttpClient>())
{
}

Network::~Network() { Stop(); }

bool Network::Start()
{
    common::AutoLocker hold(mainLock_);
    // A second Start finds the thread and leaves it alone, so only one loop runs.
    if (!thread_) {
        thread_ = std::make_unique<common::Thread>();
        threadCreated_ = true;
        thread_->Start(&Network::NetworkThread, this);
    }
    return true;
}

// The flag is set before the wake, so the loop sees it as soon as its wait ends instead of
// sleeping out the 50 ms. The thread is stopped before the clients it uses, and the delegates go
// last, which releases their replies.
void Network::Stop()
{
    stop_ = true;
    wake_.Set();
    if (thread_)
        thread_->Stop(true);
    if (udp_)
        udp_->Stop();
    if (http_)
        http_->Stop();
    common::AutoLocker hold(mainLock_);
    syncDelegates_.clear();
}

void Network::ReinitSocket()
{
    if (http_)
        http_->ReinitSocket();
    if (udp_)
        udp_->ReinitSocket();
}

uint32_t Network::NetworkThread(void* self)
{
    static_cast<Network*>(self)->Work();
    return 0;
}

// Tries five ports in a row from the configured one, then up to 100 scattered ones. With port 0
// these are 7000 to 7004; the scatter starts from 7005, whose square modulo 59999 is 50842, so
// 51866 is tried next. The remainder is below 59999, which keeps every scattered port between 1024
// and 61022.
void Network::StartUdp()
{
    udp_ = std::make_unique<UdpClient>();
    const int p = config_.port == 0 ? 7000 : config_.port;
    bool bound = false;
    for (int i = 0; i < 5 && !bound; ++i) {
        udp_->SetPort(p + i);
        bound = udp_->Start();
    }
    long long q = p + 5;
    for (int i = 0; i < 100 && !bound; ++i) {
        q = (q * q % 59999) + 1024;
        udp_->SetPort(static_cast<int>(q));
        bound = udp_->Start();
    }
    if (!bound)
        TraceAlways("no udp port could be bound: the service runs without udp");
    udp_->SetReceiveNotify(this, &Network::ReceiveUdpCallback);
}

void Network::Work()
{
    if (!serviceList_) {
        serviceList_ = std::make_unique<ServiceList>();
        if (!config_.serverList.empty())
            serviceList_->AppendServerList(config_.serverList);
    }
    if (!udp_)
        StartUdp();
    http_->SetReceiveNotify(this, &Network::ReceiveUdpCallback);
    // Only a route that waits for room needs the pass at once; a send that nobody waits on does
    // not wake the thread, which would otherwise compete for the sending worker's locks.
    http_->SetRoomNotify([this] {
        if (routesWaiting_)
            wake_.Set();
    });
    http_->SetRequestHeadTimeout(config_.requestHeadTimeoutMs);
    http_->Start(config_.httpPort);
    // Set only after both clients have been set up: AsyncCommunicate refuses to send before this,
    // and GetHttpServerHost waits for it.
    started_ = true;
    while (!stop_) {
        ScanSyncDelegate();
        // A route moves its answers on every pass: a pass comes as soon as a response has room
        // again while a route waits for it, and every millisecond while a route has answers
        // under way; an idle service passes every 50 ms rather than waking the process a
        // thousand times a second.
        routesWaiting_ = ScanHttpProcessor();
        wake_.Wait(routesWaiting_ ? 1 : 50);
    }
}

int Network::GetUdpPort() const { return udp_ && started_ ? udp_->GetBoundPort() : 0; }

int64_t Network::GenerateSerial()
{
    // The counter fills the high 32 bits and the user id the low ones: count 1 with user id 1068
    // gives 4294968364. The unsigned cast keeps a negative id from borrowing from the counter.
    const int64_t n = serialCounter_.Inc(1);
    return (n << 32) + static_cast<uint32_t>(config_.userId);
}

bool Network::AddCommandIDObserver(KCommandID id, CommandObserver callback, void* context)
{
    // The same callback with the same context is kept once per id, so a repeated registration
    // succeeds without causing double calls, and one removal undoes it.
    common::AutoLocker hold(mainLock_);
    auto range = observers_.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.callback == callback && it->second.context == context)
            return true;
    observers_.emplace(id, Observer{id, callback, context});
    return true;
}

bool Network::RemoveCommandIDObserver(KCommandID id, CommandObserver callback, void* context)
{
    common::AutoLocker hold(mainLock_);
    auto range = observers_.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.callback == callback && it->second.context == context) {
            observers_.erase(it);
            return true;
        }
    }
    return false;
}

// Picks the server by list index and service id and sends to its first port. serverId goes in as
// 0, which MapServer reads as the id to avoid. A server known by host name is looked up here, so
// the caller may have to wait.
bool Network::AsyncCommunicate(int serverIndex, int serviceId, const unsigned char* data, int length)
{
    if (!started_ || !serviceList_)
        return false;
    TSockAddr to;
    uint16_t serverId = 0;
    if (!serviceList_->MapServer(serverIndex, serviceId, to, serverId, ServiceList::PS_FIRST) || !udp_)
        return false;
    return udp_->PostV3(to.addr, to.port, GenerateSerial(), data, length);
}

// The top byte of type selects the client; any other class is refused. sessionId matters only to
// the HTTP client, as the UDP post does not take it.
bool Network::AsyncCommunicate(const TSockAddr& address, const unsigned char* data, int length, int64_t sessionId,
                               CommandSendType type)
{
    if (!started_)
        return false;
    const int64_t serial = GenerateSerial();
    if (CommandIsClass(type, CST_CLASS_UDP))
        return udp_ && udp_->Post(type, address.addr, address.port, serial, data, length);
    if (CommandIsClass(type, CST_CLASS_TCP))
        return http_->Post(type, address.addr, address.port, serial, sessionId, data, length, "/", "", nullptr,
                           nullptr);
    return false;
}

bool Network::NonblockingHttpRequest(const std::string& url, THttpStreamReply* reply, const HeaderList& headers)
{
    assert(reply);
    // Taking and dropping a reference deletes a reply that nobody else holds, so a caller passing
    // a new one with count 0 need not free it after a failure.
    if (!http_) {
        reply->AddRef();
        reply->Release();
        return false;
    }
    const int64_t serial = GenerateSerial();
    // Registered before the post, because the answer may arrive on another thread before Post
    // returns and must find its delegate.
    AddSyncDelegate(serial, reply);
    if (!http_->Post(url, true, serial, 0, nullptr, 0, reply, &headers, false)) {
        CancelSyncDelegate(serial);
        return false;
    }
    return true;
}

void Network::AddSyncDelegate(int64_t serial, THttpStreamReply* reply)
{
    common::AutoLocker hold(mainLock_);
    assert(syncDelegates_.find(serial) == syncDelegates_.end());
    auto d = std::make_unique<CommandSyncDelegate>();
    d->startTime = GetTickCount();
    d->Set(serial, reply);
    syncDelegates_[serial] = std::move(d);
}

// Completes the delegate with a buffer that holds nothing but the serial, so a cancelled request
// leaves the map in the same way as an answered one.
void Network::CancelSyncDelegate(int64_t serial)
{
    CommandBuffer only;
    only.serial = serial;
    CompleteSyncDelegate(serial, only);
}

void Network::CompleteSyncDelegate(int64_t serial, const CommandBuffer& buffer)
{
    common::AutoLocker hold(mainLock_);
    auto it = syncDelegates_.find(serial);
    // An unknown serial is normal, for example a late or repeated answer, and is ignored.
    if (it == syncDelegates_.end())
        return;
    if (it->second->callback)
        it->second->callback(it->second->context, buffer);
    syncDelegates_.erase(it);
}

void Network::ReceiveUdpCallback(void* context, const TReceivePackageBuffer& buffer)
{
    static_cast<Network*>(context)->ReceiveUdp(buffer);
}

// Entry point for everything both clients receive. Observers see a package first, whatever becomes
// of it afterwards. A followed redirect returns without completing its delegate, since the next
// answer carries the same serial.
void Network::ReceiveUdp(const TReceivePackageBuffer& buffer)
{
    CommandBuffer command;
    command.serial = buffer.serial;
    command.CopyMemory(buffer.data, buffer.length, 0, buffer.length);
    // The handlers read the sender and the session as the peer's: they are filled in.
    command.from = buffer.from;
    command.sessionId = buffer.sessionId;
    if (buffer.packageVersion != 0 && buffer.packageVersion != 0xFF && buffer.length > 2) {
        // The command id is stored low byte first: bytes 0x34 0x12 give 0x1234. The callbacks run
        // with mainLock_ held, so a removal from another thread waits until the dispatch is over.
        const int id = buffer.data[0] | buffer.data[1] << 8;
        common::AutoLocker hold(mainLock_);
        auto range = observers_.equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            it->second.callback(it->second.context, id, command);
    }
    if (buffer.kind != 0) {
        if (buffer.status >= 300 && buffer.status <= 399 && !buffer.location.empty() && http_) {
            FollowRedirect(buffer);
            return;
        }
        if (buffer.kind == HV_GET || buffer.kind == HV_POST) {
            PreprocessHttpResponse(buffer.sessionId, buffer.host, buffer.target);
            return;
        }
    }
    if (buffer.serial > 0)
        CompleteSyncDelegate(buffer.serial, command);
}

void Network::FollowRedirect(const TReceivePackageBuffer& buffer)
{
    RefCounterDeleter<THttpStreamReply> reply;
    bool tooMany = false;
    {
        common::AutoLocker hold(mainLock_);
        auto it = syncDelegates_.find(buffer.serial);
        if (it != syncDelegates_.end()) {
            // The local reference keeps the reply alive once the lock is released, even if the
            // delegate is erased meanwhile.
            reply.reset(it->second->reply);
            // Counted before comparing: ten redirects are followed and the eleventh is refused.
            tooMany = ++it->second->redirects > kMaxRedirects;
        }
    }
    if (!tooMany) {
        if (reply)
            reply->ResetForNewHttp();
        // Posts under the old serial, so the delegate already in the map also serves the new
        // request.
        if (http_->Post(buffer.location, true, buffer.serial, 0, nullptr, 0, reply.get(), nullptr, false))
            return;
        TraceAlways("redirect to %s cannot be followed", buffer.location.c_str());
    } else {
        TraceAlways("too many redirects, last to %s", buffer.location.c_str());
    }
    // The request ends here: its reply hears that it broke, and its delegate goes.
    if (reply && reply->NeedNotifyStreamValid())
        reply->NotifyStreamValid(buffer.serial, NE_BROKEN, buffer.status, -1, -1);
    CancelSyncDelegate(buffer.serial);
}

void Network::ScanSyncDelegate()
{
    common::AutoLocker hold(mainLock_);
    for (auto it = syncDelegates_.begin(); it != syncDelegates_.end();)
        it = it->second->IsTimeout() ? syncDelegates_.erase(it) : std::next(it);
}

bool Network::AddHttpResponseProcessor(HttpResponseProcessor* processor)
{
    common::AutoLocker hold(routesLock_);
    routes_.emplace_back(processor);
    return true;
}

bool Network::RemoveHttpResponseProcessor(HttpResponseProcessor* processor)
{
    common::AutoLocker hold(routesLock_);
    for (auto it = routes_.begin(); it != routes_.end(); ++it) {
        if (it->get() == processor) {
            routes_.erase(it);
            return true;
        }
    }
    return false;
}

bool Network::ScanHttpProcessor()
{
    // The copied list holds a reference on each route, so Check runs without routesLock_ and a
    // route removed during the pass lives until the pass ends.
    std::vector<RefCounterDeleter<HttpResponseProcessor>> copy;
    {
        common::AutoLocker hold(routesLock_);
        copy = routes_;
    }
    bool busy = false;
    // Check stands on the left of the or, so each route gets its turn even after one has reported
    // work.
    for (auto& route : copy)
        busy = route->Check() || busy;
    return busy;
}

void Network::PreprocessHttpResponse(int64_t sessionId, const std::string& host, const std::string& target)
{
    RefCounterDeleter<HttpResponseProcessor> chosen;
    // A request addressed to another name reaches no route: it is answered "not found".
    if (!IsOwnLoopbackHost(host, http_->GetHttpServerPort())) {
        TraceAlways("local server: refused a request for host %s", host.c_str());
        http_->Response(sessionId, nullptr);
        return;
    }
    {
        common::AutoLocker hold(routesLock_);
        // Routes are asked in the order they were added and the first match wins, so a broad
        // filter belongs behind narrower ones. Filter runs under routesLock_; chosen keeps its own
        // reference for the answer afterwards.
        for (auto& route : routes_) {
            if (route->Filter(host, target)) {
                chosen = route;
                break;
            }
        }
    }
    // A route answers from its Create and its own events (the MV proxy sends a video's bytes as
    // they are written): the network thread is not woken to compete with the worker that is
    // serving the request.
    http_->Response(sessionId, chosen.get());
}

std::string Network::GetHttpServerHost()
{
    for (int waited = 0; threadCreated_ && !started_ && waited < 5000; ++waited)
        Sleep(1);
    const int port = http_ ? http_->GetHttpServerPort() : 0;
    if (port <= 0)
        return std::string();
    return port == 80 ? "127.0.0.1" : common::Format("127.0.0.1:%d", port);
}

// Answers 0 before the service has started, but passes on the list's -1 for a service id it has no
// group for.
int Network::GetCommandServerCount(int serviceId)
{
    return serviceList_ && started_ ? serviceList_->GetCommandServerCount(serviceId) : 0;
}

} // namespace communicate::detail
