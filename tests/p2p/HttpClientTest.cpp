/*
 * Checks the URL, host and encoding helpers and the head of a CONNECT request directly, then
 * drives a running client against an in-process httplib server, a server that cuts its body short
 * and a loopback proxy. A test posts requests under serial numbers, and the outcomes come back
 * asynchronously: as packages through the receive callback into an Inbox and, for streamed
 * requests, also through callbacks into a StreamLog. A client test therefore waits for the number
 * of packages it expects before it reads its logs. What the server side saw, such as peer ports
 * and form contents, is kept in the fixture under one mutex.
 */
#include "CutServer.h"
#include "HttpPeers.h"
#include "LoopbackOrigin.h"
#include "LoopbackProxy.h"
#include "LoopbackSocket.h"
#include "TempFolder.h"

#include "p2p/communicate/http/HttpClient.h"
#include "p2p/communicate/http/HttpUrl.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace communicate;
using namespace communicate::detail;

TEST(HttpUrlTest, ParsesHttpUrlsOnly)
{
    // One set of outputs serves all the calls, so a check is about the latest call before it.
    TInAddr addr;
    int port = 0;
    std::string path, host;
    // The second URL carries a user and password. They must not end up in the host text, while the
    // query has to stay part of the path.
    for (const char* url : {"http://127.0.0.1:8080/a/b?c=1", "http://u:pw@127.0.0.1:8080/a/b?c=1"}) {
        ASSERT_TRUE(HttpClient::ParseUrl(url, addr, port, path, host)) << url;
        EXPECT_EQ(addr.ToString(), "127.0.0.1");
        EXPECT_EQ(port, 8080);
        EXPECT_EQ(path, "/a/b?c=1");
        EXPECT_EQ(host, "127.0.0.1:8080");
    }
    // Neither port nor path is given. The port still holds 8080 from the loop, so reading 80 here
    // shows that the default is really written.
    ASSERT_TRUE(HttpClient::ParseUrl("http://127.0.0.1", addr, port, path, host));
    EXPECT_EQ(port, 80);
    EXPECT_EQ(path, "/");
    ASSERT_TRUE(HttpClient::ParseUrl("http://LocalHost:9/x", addr, port, path, host));
    EXPECT_EQ(addr.ToString(), "127.0.0.1");
    // Three ways to fail: another scheme, no host at all, and a name that cannot resolve, since
    // the .invalid domain is reserved for that.
    for (const char* bad : {"https://127.0.0.1/", "http://", "http://no-such-host.invalid/"})
        EXPECT_FALSE(HttpClient::ParseUrl(bad, addr, port, path, host)) << bad;
}

// The local server's own name with its port's exact decimal text: a number reader would also
// take the port with a leading zero or a sign, which is another text for a page to send.
TEST(HttpUrlTest, AnOwnLoopbackHostNamesThePortInItsExactText)
{
    const struct {
        std::string host;
        int port;
        bool own;
    } cases[] = {
        {"127.0.0.1:7800", 7800, true},
        {"LocalHost:7800", 7800, true},
        {"127.0.0.1", 80, true},
        {"127.0.0.1:80", 80, true},
        {"", 7800, true}, // HTTP/1.0 without a Host line
        {"127.0.0.1:07800", 7800, false},
        {"127.0.0.1:+7800", 7800, false},
        {"127.0.0.1:7800 x", 7800, false},
        {"127.0.0.1:", 7800, false},
        {"127.0.0.1", 7800, false},
        {"127.0.0.2:7800", 7800, false},
        {std::string("localhost\0.example:7800", 23), 7800, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOwnLoopbackHost(c.host, c.port), c.own) << c.host << " for port " << c.port;
}

TEST(HttpUrlTest, Encoders)
{
    // A blank becomes "+", a slash is escaped as well, and the accented letter is escaped byte by
    // byte, giving two escapes for its two UTF-8 bytes.
    EXPECT_EQ(UrlEncode("a b/\xc3\xa9"), "a+b%2F%C3%A9");
    // Together the calls cover the padding cases: three bytes need none, one byte needs two "=",
    // two bytes need one, and no bytes give no text.
    EXPECT_EQ(Base64Encode("abc", 3), "YWJj");
    EXPECT_EQ(Base64Encode("a", 1), "YQ==");
    EXPECT_EQ(Base64Encode("ab", 2), "YWI=");
    EXPECT_EQ(Base64Encode("", 0), "");
}

// A tunnel through a proxy names the address and port alone; the proxy's user is authorized.
TEST(HttpRequestTemplateTest, ATunnelThroughAProxyNamesTheAddressAlone)
{
    TRequestHeader request;
    request.httpVerb = HV_CONNECT;
    const HttpClient::ProxyTarget proxy{TInAddr::FromBytes(127, 0, 0, 1), 3128, "u", "p"};
    HttpClient::RequestTemplate(request, CST_CLASS_TCP | CST_FLAG_PROXY | CST_VERSION_PLAIN_HTTP,
                                TInAddr::FromBytes(10, 0, 0, 5), 443, "/ignored", "", &proxy);
    CHttpBuffer built;
    ASSERT_TRUE(request.BuildHeaders(built));
    // Compares the exact bytes, so the order of the header lines is checked too. The last value is
    // the Base64 text of "u:p".
    EXPECT_EQ(std::string(built.GetBuffer(), built.GetLength()),
              "CONNECT 10.0.0.5:443 HTTP/1.1\r\nProxy-Connection: close\r\nContent-Type: text/html\r\n"
              "Content-Length: 0\r\nHost: 10.0.0.5:443\r\nProxy-Authorization: Basic dTpw\r\n\r\n");
}

namespace {

// What one streamed reply was told, filled by the callbacks that streamInto sets. The reply keeps
// a plain pointer to it, so a log must outlive its request; the tests keep it on the stack and
// wait for the request's package before they leave.
struct StreamLog {
    std::mutex mutex;
    std::string body;
    // The tests expect a single 0 here after a whole body and a single -1 after a cut one.
    std::vector<int> finals;                // lengths of the closing calls
    std::vector<std::pair<int, int>> valid; // (error, status)
    // Returned by both body callbacks, the memory one and the pipe one; the status callback
    // returns its own constant.
    int blockResult = -2;
    int cleaned = 0;
    // A subset of body, not an addition to it: bytes read from a pipe are appended to body and
    // counted here.
    size_t piped = 0; // body bytes that came through a pipe
};

// A reply whose owner also takes body bytes from a pipe (when pipes is set).
THttpStreamReply* streamInto(StreamLog& log, bool pipes = false)
{
    // The tests do not delete the reply. They hand it to Post and then check through the cleanup
    // callback's count that it was let go once.
    auto* reply = new THttpStreamReply;
    reply->SetCallback(
        [](void* c, int offset, const unsigned char* data, int length, int, int64_t) {
            auto* l = static_cast<StreamLog*>(c);
            std::lock_guard<std::mutex> hold(l->mutex);
            // A length of zero or less closes the body and carries no data. Otherwise the offset
            // must equal the bytes taken so far, e.g. 10000 after the first 10000; a lost,
            // repeated or reordered piece leaves "<gap>" in the body and makes the later
            // comparison fail.
            if (length <= 0)
                l->finals.push_back(length);
            else if (offset == static_cast<int>(l->body.size()))
                l->body.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
            else
                l->body += "<gap>";
            return l->blockResult;
        },
        [](void* c, int64_t, KNetworkError error, int status, int, int) {
            auto* l = static_cast<StreamLog*>(c);
            std::lock_guard<std::mutex> hold(l->mutex);
            // Kept as a list, so that a second status call for the same reply would show up in the
            // comparison.
            l->valid.emplace_back(error, status);
            return -2;
        },
        [](void* c) { ++static_cast<StreamLog*>(c)->cleaned; }, &log);
    if (pipes)
        reply->SetPipeCallback([](void* c, int offset, int pipe, int length, int, int64_t) {
            auto* l = static_cast<StreamLog*>(c);
            std::lock_guard<std::mutex> hold(l->mutex);
            std::string piece(static_cast<size_t>(length), '\0');
            // One read has to deliver the whole announced length. It stands before the offset
            // check, so the pipe is drained even when the offset is wrong.
            if (read(pipe, piece.data(), piece.size()) != length || offset != static_cast<int>(l->body.size()))
                piece = "<gap>";
            // Pipe and memory pieces go into the same body and share one running offset, so a
            // reply may get some bytes by either way and still be checked as one text.
            l->body += piece;
            l->piped += static_cast<size_t>(length);
            return l->blockResult;
        });
    return reply;
}

const std::shared_ptr<const std::string>& bigBody()
{
    // 3 * 1024 * 1024 + 5 = 3145733 bytes, so the last piece is not a full block. Built once on
    // first use, which the language makes safe when the server's thread and the test ask for it
    // together.
    static const auto body = patternBytes(3 * 1024 * 1024 + 5, 3);
    return body;
}

// Gives each test its own server, client and inbox, so serials, ports and package counts start
// afresh.
class HttpClientFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100000, 'p'), "text/plain");
        });
        server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // httplib calls the provider again and again with the running offset: 0 gives 10000
            // times 'a', 10000 gives 'b', 20000 gives 'c', and at 30000 done() ends the body.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 30000) {
                    sink.done();
                    return true;
                }
                const std::string piece(10000, static_cast<char>('a' + offset / 10000));
                sink.write(piece.data(), piece.size());
                return true;
            });
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // With its size known beforehand the body goes out under a Content-Length instead of
            // in chunks, which is the kind the pipe test needs.
            res.set_content_provider(bigBody()->size(), "application/octet-stream",
                                     [](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sink.write(bigBody()->data() + offset, length);
                                     });
        });
        server.Get("/peer", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The client's port tells connections apart: two requests over one kept-alive
                // connection show the same port. Handlers run on the server's threads, hence the
                // lock.
                std::lock_guard<std::mutex> hold(portsMutex);
                remotePorts.push_back(req.remote_port);
            }
            res.set_content("k", "text/plain");
        });
        server.Get("/server-address", [](const httplib::Request& req, httplib::Response& res) {
            // The marker lets a test tell a missing line from one with an empty value.
            res.set_content(req.has_header("ServerAddr") ? req.get_header_value("ServerAddr") : "<none>", "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "application/octet-stream");
        });
        server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> hold(portsMutex);
            // Flattens the request into one string a test can search: the content type, "|", the
            // body, then "|name=filename:type:content" for each part httplib parsed.
            formSeen = req.get_header_value("Content-Type") + "|" + req.body;
            for (const auto& [name, file] : req.files)
                formSeen += "|" + name + "=" + file.filename + ":" + file.content_type + ":" + file.content;
            res.set_content("ok", "text/plain");
        });
        // Binding comes before the thread starts, so the port is known here and url() can use it.
        port = server.bind_to_any_port("127.0.0.1");
        serverThread = std::thread([this] { server.listen_after_bind(); });
        // Keeps a test from racing the server's start, and TearDown from stopping a server that is
        // not running yet.
        while (!server.is_running())
            std::this_thread::yield();
        // Set before Start, so that no package can arrive without a receiver. The context is a
        // plain pointer to the inbox.
        client.SetReceiveNotify(&received, [](void* c, const TReceivePackageBuffer& b) {
            static_cast<Inbox<TReceivePackageBuffer>*>(c)->Put(b);
        });
        ASSERT_TRUE(client.Start(testPortBase(0)));
    }
    void TearDown() override
    {
        // The client goes first, while its server and the inbox its callback writes to are still
        // there. The join returns only because stop() ends listen_after_bind. GoogleTest runs this
        // even when the assertion in SetUp fails.
        client.Stop();
        server.stop();
        serverThread.join();
    }
    std::string url(const char* path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

    httplib::Server server;
    int port = 0;
    std::thread serverThread;
    HttpClient client;
    Inbox<TReceivePackageBuffer> received;
    // Guards remotePorts and also formSeen, which the server's threads write and the tests read.
    std::mutex portsMutex;
    std::vector<int> remotePorts;
    std::string formSeen;
};

} // namespace

TEST_F(HttpClientFixture, WholeBodiesPlainChunkedAndPosted)
{
    // With a null reply the body is collected and comes whole in the package.
    ASSERT_TRUE(client.Post(url("/plain"), true, 11, 0, nullptr, 0, nullptr, nullptr, false));
    ASSERT_TRUE(client.Post(url("/chunked"), true, 12, 0, nullptr, 0, nullptr, nullptr, false));
    const unsigned char body[] = {2, 'x', 'y'}; // not an envelope: goes as it is
    ASSERT_TRUE(client.Post(url("/echo"), false, 13, 0, body, 3, nullptr, nullptr, false));
    ASSERT_TRUE(client.Post(url("/missing"), true, 14, 0, nullptr, 0, nullptr, nullptr, false));
    const auto got = received.WaitCount(4);
    ASSERT_EQ(got.size(), 4u);
    // The four requests run side by side and may finish in any order, so they are looked up by
    // serial. The pointers lead into got, which must stay unchanged while they are used.
    std::map<int64_t, const TReceivePackageBuffer*> bySerial;
    for (const auto& b : got)
        bySerial[b.serial] = &b;
    // Four different serials mean that no request was answered twice, and that the lookups below
    // find an entry instead of creating a null one.
    ASSERT_EQ(bySerial.size(), 4u);
    EXPECT_EQ(std::string(bySerial[11]->data, bySerial[11]->data + bySerial[11]->length), std::string(100000, 'p'));
    EXPECT_EQ(std::string(bySerial[12]->data, bySerial[12]->data + bySerial[12]->length),
              std::string(10000, 'a') + std::string(10000, 'b') + std::string(10000, 'c'));
    EXPECT_EQ(std::string(bySerial[13]->data, bySerial[13]->data + bySerial[13]->length), "\x02xy");
    // An error status from the server is still a normal response: it arrives as a package with its
    // status, not as a failed request.
    EXPECT_EQ(bySerial[14]->status, 404);
    for (const auto& b : got)
        EXPECT_EQ(b.kind, HV_RESPONSE);
}

TEST_F(HttpClientFixture, StreamedBodiesReachTheReply)
{
    StreamLog plain, chunked, missing;
    ASSERT_TRUE(client.Post(url("/plain"), true, 21, 0, nullptr, 0, streamInto(plain), nullptr, false));
    ASSERT_TRUE(client.Post(url("/chunked"), true, 22, 0, nullptr, 0, streamInto(chunked), nullptr, false));
    ASSERT_TRUE(client.Post(url("/missing"), true, 23, 0, nullptr, 0, streamInto(missing), nullptr, false));
    // A streamed request puts a package into the inbox too, and that serves as the end signal: the
    // logs are read without their lock once all three have come.
    received.WaitCount(3);
    for (StreamLog* l : {&plain, &chunked, &missing})
        EXPECT_EQ(l->cleaned, 1);
    EXPECT_EQ(plain.body, std::string(100000, 'p'));
    EXPECT_EQ(plain.finals, std::vector<int>{0});
    EXPECT_EQ(plain.valid, (std::vector<std::pair<int, int>>{{0, 200}}));
    EXPECT_EQ(chunked.body.size(), 30000u);
    EXPECT_EQ(chunked.finals, std::vector<int>{0});
    // The 404 reaches the status callback with error 0, but its body is not streamed: neither a
    // piece nor a closing call follows.
    EXPECT_EQ(missing.valid, (std::vector<std::pair<int, int>>{{0, 404}}));
    EXPECT_TRUE(missing.body.empty() && missing.finals.empty());
}

TEST_F(HttpClientFixture, KeptAliveConnectionIsReusedBySessionId)
{
    ASSERT_TRUE(client.Post(url("/peer"), true, 31, 0, nullptr, 0, nullptr, nullptr, true));
    // The session id is known only from the answer, so the first request has to be finished before
    // the next one can name it.
    const auto first = received.WaitCount(1);
    ASSERT_EQ(first.size(), 1u);
    // Serial 32 names the first session and serial 33 passes 0, which names none.
    ASSERT_TRUE(client.Post(url("/peer"), true, 32, first[0].sessionId, nullptr, 0, nullptr, nullptr, true));
    ASSERT_TRUE(client.Post(url("/peer"), true, 33, 0, nullptr, 0, nullptr, nullptr, true));
    const auto all = received.WaitCount(3);
    ASSERT_EQ(all.size(), 3u);
    // Two entries equal to the first port are the first request itself and one reuse; a third
    // would mean that the request without a session took the connection as well.
    std::lock_guard<std::mutex> hold(portsMutex);
    ASSERT_EQ(remotePorts.size(), 3u);
    // The two later requests race; the reused connection shows up as the first one's port.
    EXPECT_EQ(std::count(remotePorts.begin(), remotePorts.end(), remotePorts[0]), 2);
}

// A kept-alive connection goes only to a request that names its session: another streamed
// keep-alive GET to the same origin, answered after it and naming no session, has its own.
TEST_F(HttpClientFixture, AStreamNamingNoSessionTakesNoKeptAliveConnection)
{
    StreamLog first, second;
    ASSERT_TRUE(client.Post(url("/peer"), true, 34, 0, nullptr, 0, streamInto(first), nullptr, true));
    // Waiting for each answer before the next post fixes the order of remotePorts: indexes 0, 1
    // and 2 belong to serials 34, 35 and 36. It also leaves the first connection idle when 35 is
    // sent, so it could have been taken.
    const auto answered = received.WaitCount(1);
    ASSERT_EQ(answered.size(), 1u);
    ASSERT_TRUE(client.Post(url("/peer"), true, 35, 0, nullptr, 0, streamInto(second), nullptr, true));
    ASSERT_EQ(received.WaitCount(2).size(), 2u);
    ASSERT_TRUE(client.Post(url("/peer"), true, 36, answered[0].sessionId, nullptr, 0, nullptr, nullptr, true));
    ASSERT_EQ(received.WaitCount(3).size(), 3u);
    EXPECT_EQ(first.body + second.body, "kk");
    std::lock_guard<std::mutex> hold(portsMutex);
    ASSERT_EQ(remotePorts.size(), 3u);
    EXPECT_NE(remotePorts[1], remotePorts[0]) << "no session named: a connection of its own";
    EXPECT_EQ(remotePorts[2], remotePorts[0]) << "the named session's connection";
}

TEST_F(HttpClientFixture, CutBodyAndRefusedConnectAreReportedBroken)
{
    CutServer cut(1000, std::string(500, 'c'));
    StreamLog cutLog;
    ASSERT_TRUE(client.Post(cut.Url(), true, 41, 0, nullptr, 0, streamInto(cutLog), nullptr, false));
    // Finds a port without a listener: a loopback socket is bound, which stores its port in freed,
    // and closed at once. A connect to that port is then refused.
    const int closedPort = [] {
        int freed = 0;
        close(bindLoopback(SOCK_STREAM, freed));
        return freed;
    }();
    StreamLog refused;
    ASSERT_TRUE(client.Post("http://127.0.0.1:" + std::to_string(closedPort) + "/", true, 42, 0, nullptr, 0,
                            streamInto(refused), nullptr, false));
    const auto got = received.WaitCount(2);
    ASSERT_EQ(got.size(), 2u);
    // Both failed requests still deliver a package, so whoever waits for a serial is not left
    // hanging.
    for (const auto& b : got)
        EXPECT_EQ(b.packageVersion, 0xFF) << b.serial;
    // The bytes that did arrive are handed on before the failure is told: 500 of them, then one
    // closing call of -1 in place of the 0 that ends a whole body.
    EXPECT_EQ(cutLog.body.size(), 500u);
    EXPECT_EQ(cutLog.finals, std::vector<int>{-1});
    // This 404 does not come from a server, as nothing answered; the error beside it is what sets
    // it apart from the missing page, which has error 0.
    EXPECT_EQ(refused.valid, (std::vector<std::pair<int, int>>{{9, 404}}));
    EXPECT_EQ(cutLog.cleaned + refused.cleaned, 2);
}

TEST_F(HttpClientFixture, AReplyThatTakesPipesGetsIdentityBodiesThroughThemAndHearsOfACut)
{
    StreamLog whole, chunked, cutLog;
    // The cut body stops after the first 2000000 of 3145733 bytes, far enough in for the pipe to
    // have been used.
    CutServer cut(bigBody()->size(), bigBody()->substr(0, 2000000));
    ASSERT_TRUE(client.Post(url("/big"), true, 61, 0, nullptr, 0, streamInto(whole, true), nullptr, false));
    ASSERT_TRUE(client.Post(url("/chunked"), true, 62, 0, nullptr, 0, streamInto(chunked, true), nullptr, false));
    ASSERT_TRUE(client.Post(cut.Url(), true, 63, 0, nullptr, 0, streamInto(cutLog, true), nullptr, false));
    ASSERT_EQ(received.WaitCount(3).size(), 3u);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, megabytes long, on a
    // mismatch.
    EXPECT_TRUE(whole.body == *bigBody());
    EXPECT_EQ(whole.finals, std::vector<int>{0});
    // Only some bytes have to come through the pipe; how many is left open, since the body
    // comparison already covers both ways together.
    EXPECT_GT(whole.piped, 0u);
    // A chunked body is decoded in memory: it never comes through the pipe.
    EXPECT_EQ(chunked.body.size(), 30000u);
    EXPECT_EQ(chunked.piped, 0u);
    EXPECT_TRUE(cutLog.body == bigBody()->substr(0, 2000000));
    EXPECT_EQ(cutLog.finals, std::vector<int>{-1});
    EXPECT_GT(cutLog.piped, 0u);
}

TEST_F(HttpClientFixture, FormAndMultipartBodies)
{
    const HeaderList fields = {{"a", "1"}, {"b", "xy"}};
    // With a field list and no body of its own, the request carries the fields as a URL-encoded
    // form.
    ASSERT_TRUE(client.Post(url("/form"), false, 51, 0, nullptr, 0, nullptr, nullptr, false, &fields));
    ASSERT_EQ(received.WaitCount(1).size(), 1u);
    {
        // The lock must be released before the next post: the form handler takes the same mutex
        // and could not answer while the test held it.
        std::lock_guard<std::mutex> hold(portsMutex);
        EXPECT_EQ(formSeen, "application/x-www-form-urlencoded|a=1&b=xy");
    }

    const TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.File("x.bin");
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        ASSERT_EQ(fwrite("0123456789", 1, 10, f), 10u);
        // Closing flushes the ten bytes to disk, so the upload below finds the file complete.
        ASSERT_EQ(fclose(f), 0);
    }
    struct Progress {
        std::vector<int> positions;
    } progress;
    THttpUploadFile upload;
    upload.uploadPath = path;
    // The upload starts at byte 4, so of "0123456789" the server must get "456789".
    upload.position = 4;
    upload.callback = [](void* c, const std::string&, int position) {
        static_cast<Progress*>(c)->positions.push_back(position);
        return true;
    };
    // Both progress and upload live on the stack and must last until the wait for the second
    // package is over.
    upload.context = &progress;
    const HeaderList one = {{"n", "v"}};
    ASSERT_TRUE(client.Post(url("/form"), false, 52, 0, nullptr, 0, nullptr, nullptr, false, &one, &upload));
    const auto got = received.WaitCount(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].status, 200);
    std::lock_guard<std::mutex> hold(portsMutex);
    // A search from the end that may only match at position 0 is a prefix test; the rest of the
    // boundary is left open.
    EXPECT_EQ(formSeen.rfind("multipart/form-data; boundary=----k7", 0), 0u) << formSeen;
    EXPECT_NE(formSeen.find("|file=" + path + ":application/octet-stream:456789"), std::string::npos) << formSeen;
    // Any file name and type will do for the plain field, but its content must be exactly "v",
    // ended by the next part or by the end of the string.
    EXPECT_TRUE(std::regex_search(formSeen, std::regex("\\|n=[^|]*:v(\\||$)"))) << formSeen;
    ASSERT_FALSE(progress.positions.empty());
    // Positions count from the start of the file, not of the upload: 4 skipped + 6 sent = 10.
    EXPECT_EQ(progress.positions.back(), 10);
}

namespace {

std::string bodyOf(const TReceivePackageBuffer& b) { return std::string(b.data, b.data + b.length); }

} // namespace

// A request of either form names the server address it is given in a "ServerAddr" line, and one
// without a server address has no such line.
TEST_F(HttpClientFixture, AGivenServerAddressGoesInItsOwnLine)
{
    const TInAddr loop = TInAddr::FromBytes(127, 0, 0, 1);
    const CommandSendType get = CST_CLASS_TCP | CST_FLAG_GET | CST_VERSION_PLAIN_HTTP;
    const struct {
        const char* what;
        std::string serverAddress;
        bool urlForm;
        std::string seen;
    } cases[] = {
        {"url form", "10.1.2.3:8000", true, "10.1.2.3:8000"},
        {"url form without one", "", true, "<none>"},
        {"address form", "10.1.2.3:8001", false, "10.1.2.3:8001"},
    };
    size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is raised after use: the first case gets serial 91 and then waits for 1
        // package, the second gets 92 and waits for 2.
        const int64_t serial = 91 + static_cast<int64_t>(asked++);
        ASSERT_TRUE(c.urlForm ? client.Post(url("/server-address"), true, serial, 0, nullptr, 0, nullptr, nullptr,
                                            false, nullptr, nullptr, c.serverAddress)
                              : client.Post(get, loop, port, serial, 0, nullptr, 0, "/server-address", "", nullptr,
                                            nullptr, nullptr, nullptr, c.serverAddress));
        const auto got = received.WaitCount(asked);
        ASSERT_EQ(got.size(), asked);
        // Only one request is under way at a time, so the newest package must belong to this case.
        EXPECT_EQ(got.back().serial, serial);
        EXPECT_EQ(bodyOf(got.back()), c.seen);
    }
}

// Through a proxy a request names its whole target and speaks of the proxy's connection; the
// proxy's user is authorized, and a proxy setting's host name is resolved.
TEST_F(HttpClientFixture, RequestsThroughAProxyNameTheirWholeTarget)
{
    LoopbackProxy proxy("dTpw"); // u:p
    const TInAddr loop = TInAddr::FromBytes(127, 0, 0, 1);
    const std::string origin = "127.0.0.1:" + std::to_string(port);
    const TProxy setting{0, "LocalHost", proxy.port, "u", "p"};
    // The two ways to give a proxy: a setting with a host name that has to be resolved, or an
    // address with its own port, user and password. Both hold pointers, so setting and loop must
    // outlive the posts.
    HttpClient::ProxyParams named;
    named.proxy = &setting;
    HttpClient::ProxyParams byAddress;
    byAddress.proxyHost = &loop;
    byAddress.proxyPort = proxy.port;
    byAddress.proxyUser = "u";
    byAddress.proxyPassword = "p";
    ASSERT_TRUE(
        client.Post(url("/plain?x=1"), true, 71, 0, nullptr, 0, nullptr, nullptr, false, nullptr, nullptr, "", &named));
    // The waits between the posts put the heads in the order of the expected table, which is
    // compared by index.
    ASSERT_EQ(received.WaitCount(1).size(), 1u);
    const unsigned char posted[] = {'h', 'i'};
    ASSERT_TRUE(
        client.Post(url("/echo"), false, 72, 0, posted, 2, nullptr, nullptr, true, nullptr, nullptr, "", &byAddress));
    ASSERT_EQ(received.WaitCount(2).size(), 2u);
    // The address form without a host: the target is the address, port and path.
    ASSERT_TRUE(client.Post(CST_CLASS_TCP | CST_FLAG_PROXY | CST_FLAG_GET | CST_VERSION_PLAIN_HTTP, loop, port, 73, 0,
                            nullptr, 0, "/plain", "", nullptr, nullptr, nullptr, nullptr, "", &byAddress));
    const auto got = received.WaitCount(3);
    ASSERT_EQ(got.size(), 3u);
    std::map<int64_t, const TReceivePackageBuffer*> bySerial;
    for (const auto& b : got)
        bySerial[b.serial] = &b;
    EXPECT_EQ(bodyOf(*bySerial[71]), std::string(100000, 'p'));
    EXPECT_EQ(bodyOf(*bySerial[72]), "hi");
    EXPECT_EQ(bySerial[73]->status, 200);

    const auto heads = proxy.Heads();
    ASSERT_EQ(heads.size(), 3u);
    struct Expected {
        std::string firstLine;
        std::vector<std::string> lines;
    };
    const Expected expected[] = {
        {"GET http://" + origin + "/plain?x=1 HTTP/1.1",
         {"Proxy-Connection: close", "Content-Type: */*", "Host: " + origin}},
        {"POST http://" + origin + "/echo HTTP/1.1",
         {"Proxy-Connection: keep-alive", "Content-Length: 2", "Host: " + origin}},
        {"GET http://" + origin + "/plain HTTP/1.1", {"Content-Type: text/html", "Host: " + origin}},
    };
    for (size_t i = 0; i < heads.size(); ++i) {
        SCOPED_TRACE(heads[i]);
        EXPECT_EQ(heads[i].rfind(expected[i].firstLine + "\r\n", 0), 0u);
        // The line breaks on both sides make this a match of a whole header line. For the same
        // reason the search after the loop does not hit "Proxy-Connection:".
        for (const std::string& line : expected[i].lines)
            EXPECT_NE(heads[i].find("\r\n" + line + "\r\n"), std::string::npos) << line;
        EXPECT_EQ(heads[i].find("\r\nConnection:"), std::string::npos) << "the connection is the proxy's";
    }
}

TEST_F(HttpClientFixture, AProxyThatRefusesOrDoesNotResolveEndsTheRequest)
{
    LoopbackProxy proxy("dTpw");
    // The wrong password gives another Base64 text than "dTpw", so the proxy refuses, and its own
    // 407 is handed over as the response.
    const TProxy wrong{0, "127.0.0.1", proxy.port, "u", "q"};
    HttpClient::ProxyParams refused;
    refused.proxy = &wrong;
    ASSERT_TRUE(
        client.Post(url("/plain"), true, 81, 0, nullptr, 0, nullptr, nullptr, false, nullptr, nullptr, "", &refused));
    const auto got = received.WaitCount(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, 407);

    const TProxy nowhere{0, "no-such-proxy.invalid", proxy.port, "", ""};
    HttpClient::ProxyParams unresolved;
    unresolved.proxy = &nowhere;
    // An unresolved proxy name shows at once as false from Post, so there is no package to wait
    // for here.
    EXPECT_FALSE(client.Post(url("/plain"), true, 82, 0, nullptr, 0, nullptr, nullptr, false, nullptr, nullptr, "",
                             &unresolved));
}
