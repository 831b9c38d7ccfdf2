#include "CurlFetch.h"
#include "HttpPeers.h"
#include "LoopbackSocket.h"

#include "p2p/common/Encrypt.h"
#include "p2p/communicate/Network.h"
#include "p2p/communicate/http/CommandEnvelope.h"
#include "p2p/communicate/udp/UdpClient.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "p2p/common/StringUtil.h"
#include <arpa/inet.h>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace communicate;

namespace {

struct Received {
    int id;
    int64_t serial;
    std::string data;
    int fromPort;
};

void collect(void* context, int id, const CommandBuffer& b)
{
    static_cast<Inbox<Received>*>(context)->Put(
        Received{id, b.serial, std::string(b.data.begin(), b.data.end()), b.from.port});
}

class Service {
public:
    explicit Service(int offset, const std::string& serverList = std::string())
    {
        NetworkConfig config;
        config.port = testPortBase(200 + offset);
        config.httpPort = testPortBase(300 + offset);
        config.serverList = serverList;
        net.SetConfig(config);
        net.Start();
        waitUntil([this] { return net.IsStarted(); });
    }
    ~Service() { net.Stop(); }
    TSockAddr Udp() const { return TSockAddr{TInAddr::FromBytes(127, 0, 0, 1), net.GetUdpPort()}; }

    Network net;
};

// A UDP socket standing in for a command server.
class CommandServer {
public:
    CommandServer() { fd = bindLoopback(SOCK_DGRAM, port); }
    ~CommandServer() { close(fd); }
    std::vector<unsigned char> Receive(sockaddr_in& from)
    {
        if (!readableInTime(fd))
            return {};
        std::vector<unsigned char> d(2048);
        socklen_t len = sizeof from;
        const ssize_t n = recvfrom(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        d.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return d;
    }
    int fd;
    int port = 0;
};

} // namespace

TEST(NetworkTest, SerialsCarryTheUserIdAndAFreshSequence)
{
    detail::Network n;
    EXPECT_EQ(n.GenerateSerial(), 4294968364LL);
    EXPECT_EQ(n.GenerateSerial(), 8589935660LL);
}

TEST(NetworkTest, CommandServerIsAskedAndAnswers)
{
    CommandServer server;
    Service a(0, ";18:127.0.0.1:" + std::to_string(server.port));
    ASSERT_TRUE(a.net.IsStarted());
    EXPECT_EQ(a.net.GetCommandServerCount(44), 1);
    Inbox<Received> inbox;
    a.net.AddCommandIDObserver(0x0203, &collect, &inbox);
    a.net.AddCommandIDObserver(0x0203, &collect, &inbox); // the same registration counts once

    const unsigned char body[] = {0x01, 0x02, 'q'};
    ASSERT_TRUE(a.net.AsyncCommunicate(0, 44, body, 3));
    sockaddr_in from{};
    auto packet = server.Receive(from);
    ASSERT_EQ(packet.size(), 16u);
    ASSERT_EQ(packet[0], 0x65);
    const uint32_t crc = packet[1] | packet[2] << 8 | packet[3] << 16 | static_cast<uint32_t>(packet[4]) << 24;
    ASSERT_TRUE(common::Encrypt::Decode3(packet.data() + 5, 11, crc));
    int64_t serial = 0;
    std::memcpy(&serial, packet.data() + 5, 8);
    EXPECT_EQ(serial & 0xFFFFFFFF, 1068);
    EXPECT_EQ(packet[13], 0x01);

    unsigned char reply[64];
    const unsigned char answer[] = {0x03, 0x02, 'o', 'k'};
    const int n = detail::UdpClient::EncodeBufferV3(serial, answer, 4, reply, sizeof reply);
    sendto(server.fd, reply, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
    const auto got = inbox.WaitCount(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 0x0203);
    EXPECT_EQ(got[0].data, std::string("\x03\x02ok", 4));
    EXPECT_EQ(got[0].fromPort, server.port);
    EXPECT_TRUE(a.net.RemoveCommandIDObserver(0x0203, &collect, &inbox));
    EXPECT_FALSE(a.net.RemoveCommandIDObserver(0x0203, &collect, &inbox));
}

TEST(NetworkTest, TwoServicesTalkInEveryVersion)
{
    // The inboxes outlive the services, whose threads put into them until they stop.
    Inbox<Received> atA, atB;
    Service a(1), b(2);
    ASSERT_TRUE(a.net.IsStarted() && b.net.IsStarted());
    a.net.AddCommandIDObserver(0x0107, &collect, &atA);
    b.net.AddCommandIDObserver(0x0107, &collect, &atB);
    const unsigned char h1[] = {0x07, 0x01, '1'}, h2[] = {0x07, 0x01, '2'};
    // Datagrams are heard only from hosts asked before (the client tests show strangers dropped):
    // B greets A first, so A's greeting is heard by B, and from then on each knows the other.
    ASSERT_TRUE(b.net.AsyncCommunicate(a.Udp(), h1, 3, 0, CST_CLASS_UDP | 3));
    ASSERT_TRUE(a.net.AsyncCommunicate(b.Udp(), h2, 3, 0, CST_CLASS_UDP | 3));
    ASSERT_EQ(atB.WaitCount(1).size(), 1u);

    std::string big(3000, 'z');
    big[0] = 0x07;
    big[1] = 0x01;
    const std::string small("\x07\x01small", 7);
    ASSERT_TRUE(
        a.net.AsyncCommunicate(b.Udp(), reinterpret_cast<const unsigned char*>(small.data()), 7, 0, CST_CLASS_UDP | 2));
    ASSERT_TRUE(
        a.net.AsyncCommunicate(b.Udp(), reinterpret_cast<const unsigned char*>(small.data()), 7, 0, CST_CLASS_UDP | 3));
    ASSERT_TRUE(a.net.AsyncCommunicate(b.Udp(), reinterpret_cast<const unsigned char*>(big.data()), 3000, 0,
                                       CST_CLASS_UDP | 4));
    const auto got = atB.WaitCount(4);
    ASSERT_EQ(got.size(), 4u);
    std::multiset<std::string> bodies;
    for (size_t i = 1; i < got.size(); ++i)
        bodies.insert(got[i].data);
    EXPECT_EQ(bodies, (std::multiset<std::string>{small, small, big}));
    EXPECT_FALSE(a.net.AsyncCommunicate(b.Udp(), h2, 3, 0, 0x72000003)); // unknown class
}

namespace {

struct StreamLog {
    std::mutex mutex;
    std::string body;
    std::vector<int> finals;
    std::vector<std::pair<int, int>> valid;
};

THttpStreamReply* streamInto(StreamLog& log, Inbox<int>& cleaned)
{
    auto* reply = new THttpStreamReply;
    struct Ctx {
        StreamLog* log;
        Inbox<int>* cleaned;
    };
    reply->SetCallback(
        [](void* c, int, const unsigned char* data, int length, int, int64_t) {
            auto* l = static_cast<Ctx*>(c)->log;
            std::lock_guard<std::mutex> hold(l->mutex);
            if (length > 0)
                l->body.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
            else
                l->finals.push_back(length);
            return -2;
        },
        [](void* c, int64_t, KNetworkError error, int status, int, int) {
            auto* l = static_cast<Ctx*>(c)->log;
            std::lock_guard<std::mutex> hold(l->mutex);
            l->valid.emplace_back(error, status);
            return -2;
        },
        [](void* c) {
            auto* ctx = static_cast<Ctx*>(c);
            ctx->cleaned->Put(1);
            delete ctx;
        },
        new Ctx{&log, &cleaned});
    return reply;
}

} // namespace

TEST(NetworkTest, StreamedRequestsFollowALimitedNumberOfRedirects)
{
    httplib::Server origin;
    std::string file(1000, '\0');
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>('a' + i % 26);
    origin.Get("/file",
               [file](const httplib::Request&, httplib::Response& res) { res.set_content(file, "text/plain"); });
    const int port = origin.bind_to_any_port("127.0.0.1");
    const std::string self = "http://127.0.0.1:" + std::to_string(port);
    origin.Get("/hop", [self](const httplib::Request&, httplib::Response& res) { res.set_redirect(self + "/file"); });
    origin.Get("/loop", [self](const httplib::Request&, httplib::Response& res) { res.set_redirect(self + "/loop"); });
    std::thread serving([&] { origin.listen_after_bind(); });
    while (!origin.is_running())
        std::this_thread::yield();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    Service a(3);
    Inbox<int> cleaned;
    StreamLog hop, loop, plain;
    auto* ranged = streamInto(plain, cleaned);
    ranged->SetRanges(100, 50);
    ASSERT_TRUE(a.net.NonblockingHttpRequest(base + "/hop", streamInto(hop, cleaned), {}));
    ASSERT_TRUE(a.net.NonblockingHttpRequest(base + "/loop", streamInto(loop, cleaned), {}));
    ASSERT_TRUE(a.net.NonblockingHttpRequest(base + "/file", ranged, {{"X-Test", "1"}}));
    Inbox<int> rejected;
    StreamLog never;
    EXPECT_FALSE(a.net.NonblockingHttpRequest("https://127.0.0.1/", streamInto(never, rejected), {}));
    EXPECT_EQ(rejected.Items().size(), 1u); // released at once
    ASSERT_EQ(cleaned.WaitCount(3).size(), 3u);

    EXPECT_EQ(hop.body, file);
    EXPECT_EQ(hop.valid, (std::vector<std::pair<int, int>>{{0, 200}}));
    EXPECT_EQ(hop.finals, std::vector<int>{0});
    EXPECT_EQ(plain.body, file.substr(100, 50));
    EXPECT_EQ(loop.valid, (std::vector<std::pair<int, int>>{{9, 302}}));
    EXPECT_TRUE(loop.body.empty());
    a.net.Stop();
    origin.stop();
    serving.join();
}

namespace {

struct Curl {
    long status = 0;
    std::string body;
    std::string headers;
};

size_t appendTo(char* data, size_t size, size_t n, void* out)
{
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

Curl fetch(const std::string& url, const char* extraHeader = nullptr)
{
    Curl result;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &appendTo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &appendTo);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &result.headers);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(kWaitBoundMs));
    curl_slist* list = extraHeader ? curl_slist_append(nullptr, extraHeader) : nullptr;
    if (list)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    if (curl_easy_perform(c) == CURLE_OK)
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(c);
    return result;
}

// A route that answers /fixed with a known-length body and /stream chunked, in three writes.
HttpResponseProcessor* makeRoute(const char* prefix, const char* tag)
{
    struct Ctx {
        std::string prefix, tag;
    };
    auto* ctx = new Ctx{prefix, tag};
    static std::vector<std::unique_ptr<Ctx>> keep;
    keep.emplace_back(ctx);
    return new HttpResponseProcessor(
        ctx,
        [](void* c, const std::string&, const std::string& path) {
            return path.rfind(static_cast<Ctx*>(c)->prefix, 0) == 0;
        },
        [](void* c, int64_t, const std::string&, const std::string& path, const HeaderList&, const unsigned char*, int,
           HttpResponseOperator* op) {
            const std::string& routeTag = static_cast<Ctx*>(c)->tag;
            if (path.find("refuse") != std::string::npos)
                return false;
            if (path.find("unfinished") != std::string::npos) { // the answer stays going out
                op->Create(200, 1000, {});
                op->Write("start", 5);
                return true;
            }
            if (path.find("stream") != std::string::npos) {
                op->Create(200, -1, {{"Content-Type", "text/plain"}});
                for (const char* piece : {"one,", "two,", "three"})
                    op->Write(piece, static_cast<int>(strlen(piece)));
                op->Write(nullptr, 0);
                return true;
            }
            op->Create(200, static_cast<int>(routeTag.size()), {{"Content-Type", "text/plain"}});
            op->Write(routeTag.data(), static_cast<int>(routeTag.size()));
            return true;
        },
        nullptr, nullptr);
}

} // namespace

TEST(NetworkTest, LocalServerRoutesAnswersAndCommands)
{
    Service a(4);
    const std::string host = a.net.GetHttpServerHost();
    ASSERT_EQ(host.rfind("127.0.0.1:", 0), 0u);
    const std::string base = "http://" + host;

    EXPECT_EQ(fetch(base + "/mv/x").status, 404);
    auto* first = makeRoute("/mv/", "first");
    auto* second = makeRoute("/mv/", "second");
    a.net.AddHttpResponseProcessor(first);
    a.net.AddHttpResponseProcessor(second);

    const Curl fixed = fetch(base + "/mv/fixed");
    EXPECT_EQ(fixed.status, 200);
    EXPECT_EQ(fixed.body, "first");
    const Curl streamed = fetch(base + "/mv/stream", "Connection: close");
    EXPECT_EQ(streamed.status, 200);
    EXPECT_EQ(streamed.body, "one,two,three");
    EXPECT_NE(streamed.headers.find("Transfer-Encoding: chunked"), std::string::npos);
    EXPECT_EQ(fetch(base + "/other").status, 404);

    EXPECT_TRUE(a.net.RemoveHttpResponseProcessor(first));
    EXPECT_FALSE(a.net.RemoveHttpResponseProcessor(first));
    EXPECT_EQ(fetch(base + "/mv/fixed").body, "second");

    // A command carried in the target's "content" parameter reaches the observers, then routing.
    Inbox<Received> inbox;
    a.net.AddCommandIDObserver(0x0509, &collect, &inbox);
    const unsigned char command[] = {0x09, 0x05, 'c', 'm', 'd'};
    unsigned char envelope[15];
    int length = sizeof envelope;
    detail::CommandEnvelope::EncryptTcpBufferV1(command, 5, envelope, &length);
    EXPECT_EQ(fetch(base + "/cmd?content=" + common::BinToHex(envelope, length)).status, 404);
    const auto got = inbox.WaitCount(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data, std::string(reinterpret_cast<const char*>(command), 5));
    EXPECT_EQ(fetch(base + "/cmd?content=00").status, 0); // a damaged envelope: dropped unanswered
}

// Re-initialised sockets: the local server listens again and its routes answer, and datagrams
// still come in.
TEST(NetworkTest, AfterReinitTheLocalServerAndTheDatagramsWorkAgain)
{
    Inbox<Received> atA;
    Service a(20), b(21);
    a.net.AddCommandIDObserver(0x0107, &collect, &atA);
    a.net.AddHttpResponseProcessor(makeRoute("/mv/", "route"));
    const unsigned char hello[] = {0x07, 0x01, 'h'};
    ASSERT_TRUE(a.net.AsyncCommunicate(b.Udp(), hello, 3, 0, CST_CLASS_UDP | 3)); // b is known to a
    a.net.ReinitSocket();
    const std::string host = a.net.GetHttpServerHost();
    ASSERT_EQ(host.rfind("127.0.0.1:", 0), 0u) << "listening again";
    EXPECT_EQ(fetch("http://" + host + "/mv/fixed").body, "route");
    ASSERT_TRUE(b.net.AsyncCommunicate(a.Udp(), hello, 3, 0, CST_CLASS_UDP | 3));
    EXPECT_EQ(atA.WaitCount(1).size(), 1u);
    a.net.ReinitSocket();
    EXPECT_EQ(fetch("http://" + a.net.GetHttpServerHost() + "/mv/fixed").status, 200) << "again and again";
    ASSERT_TRUE(b.net.AsyncCommunicate(a.Udp(), hello, 3, 0, CST_CLASS_UDP | 3));
    EXPECT_EQ(atA.WaitCount(2).size(), 2u);
}

// Routes are checked on every pass of the network thread; with nothing under way the service
// passes every 50 ms instead of waking the process every millisecond.
TEST(NetworkTest, AnIdleRouteIsCheckedAtTheIdlePace)
{
    struct Passes {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::chrono::steady_clock::time_point> at;
    } passes;
    auto* route = new HttpResponseProcessor(
        &passes, nullptr, nullptr,
        [](void* c) {
            auto* p = static_cast<Passes*>(c);
            std::lock_guard hold(p->lock);
            p->at.push_back(std::chrono::steady_clock::now());
            p->changed.notify_all();
            return false;
        },
        nullptr);
    Service a(5);
    a.net.AddHttpResponseProcessor(route);
    std::vector<std::chrono::steady_clock::time_point> at;
    {
        std::unique_lock hold(passes.lock);
        passes.changed.wait_for(hold, std::chrono::milliseconds(kWaitBoundMs), [&] { return passes.at.size() >= 4; });
        at = passes.at;
    }
    a.net.RemoveHttpResponseProcessor(route);
    ASSERT_GE(at.size(), 4u);
    EXPECT_GE(at[3] - at[0], std::chrono::milliseconds(100)) << "three idle passes";
}

namespace {

// A route whose writer thread streams a body of the given size, waiting for room before every
// write, and keeps what the waits answered.
struct WaitingWriter {
    explicit WaitingWriter(int bytes)
        : size(bytes)
    {
    }
    static char ByteAt(int i) { return static_cast<char>(i * 2654435761u >> 13); }
    std::string Expected() const
    {
        std::string body(static_cast<size_t>(size), '\0');
        for (int i = 0; i < size; ++i)
            body[static_cast<size_t>(i)] = ByteAt(i);
        return body;
    }
    HttpResponseProcessor* Route()
    {
        return new HttpResponseProcessor(
            this, [](void*, const std::string&, const std::string&) { return true; },
            [](void* c, int64_t, const std::string&, const std::string&, const HeaderList&, const unsigned char*, int,
               HttpResponseOperator* op) {
                auto* self = static_cast<WaitingWriter*>(c);
                op->AddRef();
                op->Create(200, self->size, {});
                self->writer = std::thread([self, op] { self->Write(op); });
                return true;
            },
            nullptr, nullptr);
    }
    void Write(HttpResponseOperator* op)
    {
        std::vector<char> piece;
        while (written < size) {
            const int room = op->WaitForRoom();
            if (room <= 0) {
                refused = true;
                break;
            }
            piece.resize(static_cast<size_t>(std::min(room, size - written)));
            for (size_t i = 0; i < piece.size(); ++i)
                piece[i] = ByteAt(written + static_cast<int>(i));
            op->Write(piece.data(), static_cast<int>(piece.size()));
            written += static_cast<int>(piece.size());
            progress.Put(written);
        }
        op->Release();
    }
    const int size;
    std::thread writer;
    int written = 0;
    bool refused = false; // a wait answered that the response takes nothing more
    Inbox<int> progress;
};

// A connection to the local server at host ("127.0.0.1:port"), with the receive buffer given.
int connectToServer(const std::string& host, int receiveBuffer = 0)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(std::stoi(host.substr(host.find(':') + 1))));
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    return fd;
}

// A player that asks for a path and then reads nothing.
int stalledPlayer(const std::string& host, const std::string& path)
{
    const int fd = connectToServer(host, 4096);
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    EXPECT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    return fd;
}

} // namespace

// A route's own thread waits for room before each write: the body larger than every buffer on
// the way arrives whole, and a writer that waits while the player hangs up, or while the server
// stops under a player that reads nothing, is told the response takes nothing more.
TEST(NetworkTest, ARouteWriterWaitsForRoomUntilTheBodyIsOutOrThePlayerIsGone)
{
    enum class Player { ReadsAll, HangsUp, StallsTillStop };
    const struct {
        const char* name;
        Player player;
        int size;
    } cases[] = {
        {"reads all", Player::ReadsAll, 16 << 20},
        {"hangs up", Player::HangsUp, 256 << 20},
        {"stalls till the server stops", Player::StallsTillStop, 256 << 20},
    };
    int offset = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaitingWriter writing(c.size);
        int stalled = -1;
        {
            Service a(offset++);
            RefCounterDeleter<HttpResponseProcessor> route(writing.Route());
            a.net.AddHttpResponseProcessor(route.get());
            const std::string host = a.net.GetHttpServerHost();
            if (c.player == Player::ReadsAll) {
                const CurlFetch got = CurlFetch::Get("http://" + host + "/body");
                EXPECT_EQ(got.status, 200);
                EXPECT_TRUE(got.body == writing.Expected()) << got.body.size() << " bytes came";
            } else if (c.player == Player::HangsUp) {
                CurlFetch::Get("http://" + host + "/body", std::string(), 1 << 20);
            } else {
                stalled = stalledPlayer(host, "/body");
                writing.progress.WaitCount(1);
            }
            if (c.player != Player::StallsTillStop)
                writing.writer.join();
            a.net.RemoveHttpResponseProcessor(route.get());
        }
        if (writing.writer.joinable())
            writing.writer.join();
        if (stalled != -1)
            close(stalled);
        EXPECT_EQ(writing.refused, c.player != Player::ReadsAll);
        if (c.player != Player::ReadsAll) {
            EXPECT_LT(writing.written, c.size);
        }
    }
}

namespace {

// What comes on fd until it holds the text (an empty one: never), the server closes the
// connection (closed is then set), or nothing comes within the bound.
std::string readUntil(int fd, const std::string& text, bool& closed)
{
    std::string got;
    closed = false;
    char piece[4096];
    while (text.empty() || got.find(text) == std::string::npos) {
        if (!readableInTime(fd))
            break;
        const ssize_t n = recv(fd, piece, sizeof piece, 0);
        if (n <= 0) {
            closed = true;
            break;
        }
        got.append(piece, static_cast<size_t>(n));
    }
    return got;
}

} // namespace

// An invalid request is not answered: the connection is closed and nothing is sent, whatever its
// Host lines, so also when it names no host or two, which a valid request would have had answered
// 400. Invalid are a request whose command in the target's "content" is damaged, and one that
// comes while the last answer is still going out. The session judges the latter by the head it
// holds until that answer is out, the last request's, which passed the Host check (else it would
// have been refused), so the late request's own Host lines are never read and cannot lead to a
// 400 through this interface: those rows guard that such a request is neither routed nor
// answered, also for a session that would read its head early.
TEST(NetworkTest, AnInvalidRequestClosesTheConnectionUnansweredWhateverItsHostLines)
{
    Service a(22);
    RefCounterDeleter<HttpResponseProcessor> route(makeRoute("/mv/", "r"));
    a.net.AddHttpResponseProcessor(route.get());
    const std::string host = a.net.GetHttpServerHost();
    const struct {
        const char* what;
        std::string hostLines;
    } hosts[] = {
        {"its host named", "Host: " + host + "\r\n"},
        {"no Host line", ""},
        {"two Host lines", "Host: " + host + "\r\nHost: " + host + "\r\n"},
    };
    for (const bool outOfTurn : {false, true}) {
        for (const auto& h : hosts) {
            SCOPED_TRACE(std::string(outOfTurn ? "out of turn, " : "a damaged command, ") + h.what);
            const int fd = connectToServer(host);
            bool closed = false;
            if (outOfTurn) {
                const std::string first =
                    "GET /mv/unfinished HTTP/1.1\r\nHost: " + host + "\r\nConnection: keep-alive\r\n\r\n";
                ASSERT_EQ(send(fd, first.data(), first.size(), MSG_NOSIGNAL), static_cast<ssize_t>(first.size()));
                const std::string begun = readUntil(fd, "\r\n\r\nstart", closed);
                ASSERT_EQ(begun.rfind("HTTP/1.1 200", 0), 0u) << begun;
            }
            // A late request is seen once as many bytes have come as the last one took: it is
            // padded past it.
            const std::string next = std::string("GET /mv/fixed") + (outOfTurn ? "" : "?content=00") + " HTTP/1.1\r\n"
                + h.hostLines + "X-Pad: " + std::string(100, 'p') + "\r\n\r\n";
            ASSERT_EQ(send(fd, next.data(), next.size(), MSG_NOSIGNAL), static_cast<ssize_t>(next.size()));
            const std::string after = readUntil(fd, std::string(), closed);
            EXPECT_TRUE(closed) << "the connection stayed open";
            EXPECT_EQ(after, "") << "nothing is answered to it";
            close(fd);
        }
    }
    a.net.RemoveHttpResponseProcessor(route.get());
}

namespace {

void sendAll(int fd, const std::string& bytes)
{
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

std::string postHead(const std::string& host, const std::string& length)
{
    return "POST /mv/fixed HTTP/1.1\r\nHost: " + host + "\r\n" + length + "\r\n\r\n";
}

// The status line of the server's answer, once it came and the connection closed.
std::string refusalOf(int fd)
{
    bool closed = false;
    const std::string got = readUntil(fd, std::string(), closed);
    EXPECT_TRUE(closed) << "the refused connection stays open";
    return got.substr(0, got.find("\r\n"));
}

} // namespace

// The request bodies of all the local server's connections share one budget: a body that cannot
// fit beside those held is refused from its head with 503, one that could never fit with 413,
// and a chunked one once it outgrows the room left; each refused connection closes, and neither
// a body held nor one refused keeps a player's GET out. A body that ends gives its room back.
TEST(NetworkTest, RequestBodiesShareOneBudgetAndOthersAreRefusedFromTheirHeads)
{
    Service a(23);
    RefCounterDeleter<HttpResponseProcessor> route(makeRoute("/mv/", "r"));
    a.net.AddHttpResponseProcessor(route.get());
    const std::string host = a.net.GetHttpServerHost();
    const std::string base = "http://" + host;
    constexpr int kMiB = 1 << 20;

    // Three of the four MiB are held by a body that has not come yet.
    const int holder = connectToServer(host);
    sendAll(holder, postHead(host, "Content-Length: " + std::to_string(3 * kMiB)) + std::string(1000, 'h'));
    // A player's GET is answered beside it, and once it is the holder's head was read too (its
    // bytes came first, on a connection accepted before).
    EXPECT_EQ(fetch(base + "/mv/fixed").body, "r");

    const int beside = connectToServer(host);
    sendAll(beside, postHead(host, "Content-Length: " + std::to_string(2 * kMiB)));
    EXPECT_EQ(refusalOf(beside), "HTTP/1.1 503 Service Unavailable");
    close(beside);

    const int whole = connectToServer(host);
    sendAll(whole, postHead(host, "Content-Length: " + std::to_string(5 * kMiB)));
    EXPECT_EQ(refusalOf(whole), "HTTP/1.1 413 Payload Too Large");
    close(whole);

    const int chunked = connectToServer(host);
    sendAll(chunked, postHead(host, "Transfer-Encoding: chunked"));
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'c') + "\r\n";
    size_t sent = 0;
    pollfd p{chunked, POLLIN, 0};
    while (sent < size_t(64) * kMiB && poll(&p, 1, 0) == 0) {
        const ssize_t n = send(chunked, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += size_t(n);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(refusalOf(chunked), "HTTP/1.1 503 Service Unavailable");
    close(chunked);

    EXPECT_EQ(fetch(base + "/mv/fixed").body, "r");

    // The held body ends its request, and its room serves the next.
    sendAll(holder, std::string(3 * kMiB - 1000, 'h'));
    bool closed = false;
    EXPECT_NE(readUntil(holder, "\r\n\r\nr", closed).find("200 OK"), std::string::npos);
    const int next = connectToServer(host);
    sendAll(next, postHead(host, "Content-Length: " + std::to_string(4 * kMiB)) + std::string(4 * kMiB, 'n'));
    EXPECT_NE(readUntil(next, "\r\n\r\nr", closed).find("200 OK"), std::string::npos);
    close(next);
    close(holder);
    a.net.RemoveHttpResponseProcessor(route.get());
}
