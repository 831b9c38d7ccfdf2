/*
 * Runs an in-process HTTP service and talks to it over real connections with libcurl. Each test
 * sets up its own service, registers replies or handlers by method and path, and then calls
 * fetch(), which gathers status, headers and body into one Fetched. The checks look at both ends:
 * what reached the client, and what the service noted about the requests and about clients that
 * left early. Routes are registered before the fetch that needs them, as a path without one
 * answers 404.
 */
#include "support/FakeService.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <thread>

namespace {

struct Fetched {
    CURLcode code = CURLE_OK;
    // Stays 0 when the transfer ends before a status line has arrived, so code has to be read with
    // it.
    long status = 0;
    QByteArray body;
    QByteArray headers;
};

// libcurl calls this several times in one transfer, so it appends. It serves the body and the
// header lines alike, the target being whatever was set as the data pointer. Returning a count
// other than the one offered would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out)
{
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * n));
    return size * n;
}

// A plain libcurl client, so the service is checked by the same library the application uses.
Fetched fetch(const QString& url, const QList<QByteArray>& headers = {}, const QByteArray& post = {},
              bool decode = false)
{
    Fetched f;
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const QByteArray& h : headers)
        list = curl_slist_append(list, h.constData());
    // The encoded URL, the header list and the post bytes have to outlive the transfer; the list
    // is freed only after it has run.
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &f.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &f.headers);
    // With this option libcurl offers encodings and unpacks the body before collect() sees it.
    // Without it the body is kept as it was sent, which is how a test can look at the packed
    // bytes.
    if (decode)
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // A null array means GET, while an empty array that is not null still posts, with a length of
    // 0. The size is given explicitly, so a zero byte in the data does not end it.
    if (!post.isNull()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(post.size()));
    }
    f.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &f.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return f;
}

} // namespace

TEST(FakeService, RoutesAnswerAndLogWhatWasAsked)
{
    FakeService service;
    service.route("GET", "/config", FakeService::Reply::text("<status>1</status>"));
    // The test posts to this path with no query in the URL, so the handler can find "msg" only if
    // the service also reads form fields from the body into the query.
    service.route("POST", "/feedback", [](const FakeService::Request& r) {
        return FakeService::Reply::json("{\"got\":\"" + r.query.value("msg").toUtf8() + "\"}", 201);
    });

    Fetched a = fetch(service.url("/config?cmd=600&version=1100"), {"User-Agent: probe"});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "<status>1</status>");
    Fetched b = fetch(service.url("/feedback"), {}, "msg=hi");
    EXPECT_EQ(b.status, 201);
    EXPECT_EQ(b.body, "{\"got\":\"hi\"}");
    EXPECT_EQ(fetch(service.url("/nothing")).status, 404);

    // The request answered with 404 is counted too, so two routed requests and one unrouted one
    // make 3.
    ASSERT_EQ(service.requestCount(), 3);
    const auto first = service.requestsTo("/config").value(0);
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.query.value("cmd"), "600");
    // Sent as "User-Agent" and found under the lower-case name.
    EXPECT_EQ(first.headers.value("user-agent"), "probe");
    EXPECT_EQ(service.requestsTo("/feedback").value(0).body, "msg=hi");
    service.clearLog();
    EXPECT_EQ(service.requestCount(), 0);
}

TEST(FakeService, GzipBodiesDecodeToTheOriginal)
{
    FakeService service;
    FakeService::Reply reply = FakeService::Reply::json(QByteArray(10000, 'x'));
    reply.gzip = true;
    // The first fetch asks for no encoding and still gets gzip: the reply's own flag decides, not
    // the request.
    service.route("GET", "/list", reply);
    Fetched raw = fetch(service.url("/list"));
    EXPECT_TRUE(raw.headers.toLower().contains("content-encoding: gzip"));
    EXPECT_LT(raw.body.size(), 1000);
    EXPECT_EQ(fetch(service.url("/list"), {}, {}, true).body, QByteArray(10000, 'x'));
}

TEST(FakeService, FilesAnswerByteRanges)
{
    FakeService service;
    // The bytes repeat every 251 places, so a range served from a slightly wrong offset gives
    // different content and not only a right length.
    QByteArray content;
    for (int i = 0; i < 1000; ++i)
        content.append(char(i % 251));
    service.serveFile("/song.mp3", content, "audio/mpeg");

    struct Case {
        QByteArray range;
        long status;
        int from;
        int length;
    };
    // The end of a range is inclusive, so 0-99 is 100 bytes. A range of -10 asks for the last ten:
    // 1000 - 10 = 990 is where they start.
    const Case cases[] = {
        {"", 200, 0, 1000},
        {"Range: bytes=0-99", 206, 0, 100},
        {"Range: bytes=900-", 206, 900, 100},
        {"Range: bytes=-10", 206, 990, 10},
    };
    for (const Case& c : cases) {
        Fetched f =
            fetch(service.url("/song.mp3"), c.range.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{c.range});
        EXPECT_EQ(f.status, c.status) << c.range.constData();
        EXPECT_EQ(f.body, content.mid(c.from, c.length)) << c.range.constData();
    }
    EXPECT_TRUE(
        fetch(service.url("/song.mp3"), {"Range: bytes=0-99"}).headers.contains("Content-Range: bytes 0-99/1000"));
}

TEST(FakeService, StreamsCanBeSlowCutOrIgnoreRanges)
{
    FakeService service;
    const QByteArray content(4096, 'a');

    FakeService::Reply cut;
    cut.body = content;
    // The connection ends after 1000 of the 4096 announced bytes; the client keeps those and
    // reports an error.
    cut.dropAfter = 1000;
    service.route("GET", "/cut", cut);
    Fetched f = fetch(service.url("/cut"));
    EXPECT_NE(f.code, CURLE_OK); // the announced length never arrives
    EXPECT_EQ(f.body.size(), 1000);

    FakeService::Reply whole;
    whole.body = content;
    whole.ignoreRange = true;
    service.route("GET", "/whole", whole);
    Fetched w = fetch(service.url("/whole"), {"Range: bytes=0-9"});
    EXPECT_EQ(w.status, 200);
    EXPECT_EQ(w.body, content);

    FakeService::Reply slow;
    slow.body = content;
    // 4096 bytes in chunks of 1024 make 4 chunks. The first delay and three pauses between chunks
    // come to 20 + 3 * 20 = 80 ms, so the bound below holds even if no pause follows the last
    // chunk.
    slow.chunkSize = 1024;
    slow.chunkDelayMs = 20;
    slow.delayMs = 20;
    service.route("GET", "/slow", slow);
    const auto start = std::chrono::steady_clock::now();
    Fetched s = fetch(service.url("/slow"));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(s.body, content);
    EXPECT_GE(took, std::chrono::milliseconds(80));
}

// An answer may claim any length and send its body over and over up to it; a client that goes
// before the end is noted.
TEST(FakeService, BodiesRepeatUpToAClaimedLength)
{
    FakeService service;
    FakeService::Reply shortClaim;
    shortClaim.body = "0123456789";
    // The ten bytes go out twice and then the first five again: 10 + 10 + 5 = 25.
    shortClaim.repeatTo = 25;
    service.route("GET", "/short", shortClaim);
    Fetched f = fetch(service.url("/short"));
    EXPECT_EQ(f.body, "0123456789012345678901234");
    EXPECT_TRUE(f.headers.contains("Content-Length: 25")) << f.headers.constData();
    EXPECT_EQ(service.abandonedAnswers("/short"), 0);

    FakeService::Reply endless = shortClaim;
    endless.repeatTo = 2147483000;
    service.route("GET", "/endless", endless);
    CURL* curl = curl_easy_init();
    const QByteArray u = service.url("/endless").toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    qint64 taken = 0;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &taken);
    // The client takes 64 KiB and goes.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t n, void* out) -> size_t {
        qint64& got = *static_cast<qint64*>(out);
        got += qint64(size * n);
        // Taking 0 of a block that holds bytes makes libcurl stop with CURLE_WRITE_ERROR, which is
        // how the client walks away.
        return got > 64 * 1024 ? 0 : size * n;
    });
    EXPECT_EQ(curl_easy_perform(curl), CURLE_WRITE_ERROR);
    curl_easy_cleanup(curl);
    // The service may notice the closed connection only after the client has returned, so the
    // count is polled, for ten seconds at the most.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (service.abandonedAnswers("/endless") == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(service.abandonedAnswers("/endless"), 1);
}

TEST(FakeService, AGzipReplyIsCompressedOnceEvenWhenTheClientAcceptsGzip)
{
    FakeService service;
    FakeService::Reply reply = FakeService::Reply::json("{\"status\":1}");
    reply.gzip = true;
    service.route("GET", "/j", reply);
    // A second layer of gzip under one announced encoding would leave packed bytes in the decoded
    // body.
    Fetched f = fetch(service.url("/j"), {}, {}, true); // asks for gzip and decodes it
    EXPECT_EQ(f.body, "{\"status\":1}");
}
