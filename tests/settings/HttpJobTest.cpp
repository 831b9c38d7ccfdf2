#include "ServiceFixture.h"
#include "support/SettleWork.h"

#include "foundation/NSDataCdnProtocol.h"
#include "platform/ManualClock.h"
#include "settings/HttpRequest.h"
#include "settings/OperationQueue.h"
#include "settings/httpthread.h"
#include "support/LogCapture.h"
#include "support/OwnMountNamespace.h"
#include "support/SilentNameServer.h"

#include <QCoreApplication>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class HttpJob : public ServiceTest {
protected:
    // Runs a job for path on the service with the delegate and waits for its one callback.
    RecordingDelegate::Call run(httpthread::Ptr job, const QString& message = QStringLiteral("tag"))
    {
        job->setHttpdelegate(delegate);
        job->setMessgage(message);
        queue.addOperation(job);
        EXPECT_TRUE(delegate->waitFor(1));
        settle();
        EXPECT_EQ(delegate->count(), 1) << "a job calls its delegate exactly once";
        EXPECT_TRUE(job->isFinished());
        EXPECT_FALSE(job->isExecuting());
        return delegate->calls().value(0);
    }
    RecordingDelegate::Call get(const QString& path, const QString& message = QStringLiteral("tag"))
    {
        return run(httpthread::initWithRequest(service.url(path)), message);
    }
    // Lets any late, unwanted callback arrive before counting.
    void settle() { EXPECT_TRUE(settleWork()); }

    // Answers path with the given statuses in turn, the last one from then on.
    void answerInTurn(const QString& path, QList<int> statuses)
    {
        auto served = std::make_shared<std::atomic<int>>(0);
        service.route("*", path, [served, statuses](const FakeService::Request&) {
            const int n = (*served)++;
            const int status = statuses.value(n, statuses.last());
            return FakeService::Reply::text("reply " + QByteArray::number(n + 1), status);
        });
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    OperationQueue queue;
};

TEST_F(HttpJob, ReplyStatusesAreRetriedOnceThenReported)
{
    struct Case {
        QList<int> statuses;
        bool isError;
        QByteArray data;
        QString error;
        int attempts;
    };
    const QList<Case> cases = {
        {{200}, false, "reply 1", {}, 1},
        {{404}, true, {}, QStringLiteral("服务器错误:404"), 2},
        {{500, 200}, false, "reply 2", {}, 2},
        {{503, 502}, true, {}, QStringLiteral("服务器错误:502"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statuses.first());
        delegate = std::make_shared<RecordingDelegate>();
        service.clearLog();
        answerInTurn("/job", c.statuses);
        const auto call = get("/job", QStringLiteral("get_list"));
        EXPECT_EQ(call.isError, c.isError);
        EXPECT_EQ(call.data, c.data);
        EXPECT_EQ(call.error, c.error);
        EXPECT_EQ(call.message, QStringLiteral("get_list"));
        EXPECT_EQ(service.requestCount("/job"), c.attempts);
    }
}

TEST_F(HttpJob, AnEmptyReplyIsDeliveredAsData)
{
    service.route("GET", "/empty", FakeService::Reply::text(""));
    const auto call = get("/empty");
    EXPECT_FALSE(call.isError);
    EXPECT_TRUE(call.data.isEmpty());
}

TEST_F(HttpJob, ConnectionFailureIsSilentOnceThenTimedOut)
{
    int closedPort;
    {
        FakeService gone;
        closedPort = gone.port();
    }
    const auto call = run(httpthread::initWithRequest(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)));
    EXPECT_TRUE(call.isError);
    EXPECT_EQ(call.error, QStringLiteral("网络连接超时"));
}

TEST_F(HttpJob, TimeOutIsMeasuredOnThePlatformClock)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    FakeService::Reply slow = FakeService::Reply::text("late");
    slow.delayMs = 300;
    service.route("GET", "/slow", slow);

    auto job = httpthread::initWithRequest(service.url("/slow"));
    job->setHttpdelegate(delegate);
    queue.addOperation(job);
    // Nothing fails while the clock stands still, however long the server takes to start.
    processEventsUntil([&] { return service.requestCount("/slow") == 1; });
    EXPECT_EQ(delegate->count(), 0);
    // Each attempt gives up once the default 15 s pass on the clock; the second one reports.
    EXPECT_TRUE(processEventsUntil([&] {
        clock->advance(16000);
        return delegate->count() == 1;
    }));
    EXPECT_EQ(delegate->calls().value(0).error, QStringLiteral("网络连接超时"));
}

TEST_F(HttpJob, GzipRepliesAreUnpackedAndBrokenOnesDeliveredAsReceived)
{
    FakeService::Reply packed = FakeService::Reply::json(R"({"list":[1,2,3]})");
    packed.gzip = true;
    service.route("GET", "/gz", packed);
    FakeService::Reply broken = FakeService::Reply::text("not really gzip");
    broken.headers.insert("Content-Encoding", "gzip");
    service.route("GET", "/broken", broken);

    // The job did not ask for gzip; the reply's own header decides.
    EXPECT_EQ(get("/gz").data, QByteArray(R"({"list":[1,2,3]})"));
    EXPECT_TRUE(service.requestsTo("/gz").value(0).headers.value("accept-encoding").isEmpty());

    delegate = std::make_shared<RecordingDelegate>();
    const auto call = run(httpthread::initGzipWithRequest(service.url("/broken")));
    EXPECT_EQ(call.data, QByteArray("not really gzip"));
    EXPECT_EQ(service.requestsTo("/broken").value(0).headers.value("accept-encoding"), QStringLiteral("gzip"));
}

// The bound counts the bytes the reader gets, as they arrive: the inflated bytes of a gzip reply,
// those of any other reply as received. The reader gets what it always got (the reply inflated
// when it holds one whole stream, else as received); a bound of exactly that many bytes takes
// it, one byte less fails the job as a failed exchange does. A stream cut short shows only at
// its end: until then its inflated bytes count, so only its delivery is compared.
TEST_F(HttpJob, TheBoundCountsTheBytesTheReaderGets)
{
    QByteArray json = R"({"status":1,"data":[)";
    for (int i = 0; i < 60; ++i)
        json += (i ? "," : "") + QByteArray(R"({"filename":"Demo Band - Tone )") + QByteArray::number(i) + "\"}";
    json += "]}";
    const QByteArray gz = FakeService::gzip(json);
    const auto saidGzip = [](const QByteArray& body) {
        FakeService::Reply reply = FakeService::Reply::json(body);
        reply.headers.insert("Content-Encoding", "gzip");
        return reply;
    };
    FakeService::Reply packed = FakeService::Reply::json(json);
    packed.gzip = true;
    FakeService::Reply dripped = packed;
    dripped.chunkSize = 7;
    FakeService::Reply unannounced = packed;
    unannounced.noLength = true;
    const struct {
        const char* name;
        FakeService::Reply reply;
        QByteArray read;
        bool boundMet = true;
    } cases[] = {
        {"plain", FakeService::Reply::json(json), json},
        {"gzip", packed, json},
        {"gzip in pieces of 7 bytes", dripped, json},
        {"gzip of no announced length", unannounced, json},
        {"gzip with bytes after its stream", saidGzip(gz + "trailing"), json},
        {"gzip in two members", saidGzip(FakeService::gzip(json.left(50)) + FakeService::gzip(json.mid(50))), json},
        {"zlib said to be gzip", saidGzip(NSDataCdnProtocol::compressData(json)), json},
        {"no stream said to be gzip", saidGzip(json), json},
        {"gzip cut short", saidGzip(gz.left(gz.size() - 6)), gz.left(gz.size() - 6), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.route("GET", "/reply", c.reply);
        // What the readers got before the job counted: the bytes received, unpacked.
        EXPECT_EQ(NSDataCdnProtocol::gzipUnpack(c.reply.gzip ? gz : c.reply.body), c.read);
        const QList<qint64> bounds = {0, c.read.size(), c.read.size() - 1};
        for (const qint64 bound : c.boundMet ? bounds : bounds.first(1)) {
            SCOPED_TRACE(bound);
            delegate = std::make_shared<RecordingDelegate>();
            auto job = httpthread::initGzipWithRequest(service.url("/reply"));
            job->setMaxResponseBytes(bound);
            const auto call = run(job);
            const bool fits = bound != c.read.size() - 1;
            EXPECT_EQ(call.isError, !fits);
            EXPECT_EQ(call.data, fits ? c.read : QByteArray());
            EXPECT_EQ(call.error, fits ? QString() : httpthread::kTimedOut);
        }
    }
}

TEST_F(HttpJob, PostsSendTheirBodyAsAForm)
{
    service.route("POST", "/post", [](const FakeService::Request& r) { return FakeService::Reply::text(r.body); });
    const QByteArray form = "a=1&b=%E4%B8%AD";
    EXPECT_EQ(run(httpthread::initWithRequestPostData(service.url("/post"), form)).data, form);
    const auto request = service.requestsTo("/post").value(0);
    EXPECT_EQ(request.headers.value("content-type"), QStringLiteral("application/x-www-form-urlencoded"));

    delegate = std::make_shared<RecordingDelegate>();
    EXPECT_EQ(run(httpthread::initWithRequestPostContent(service.url("/post"), QStringLiteral("歌=1"))).data,
              QStringLiteral("歌=1").toUtf8());
}

TEST_F(HttpJob, UserAgentNamesTheApplicationAndTheCallersTag)
{
    service.route("GET", "/ua", FakeService::Reply::text("ok"));
    get("/ua");
    auto tagged = httpthread::initWithRequest(service.url("/ua"));
    tagged->setUserAgent(QStringLiteral("Radio"));
    delegate = std::make_shared<RecordingDelegate>();
    run(tagged);
    const auto asked = service.requestsTo("/ua");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].headers.value("user-agent"), QStringLiteral("IPad-1100-Undefined"));
    EXPECT_EQ(asked[1].headers.value("user-agent"), QStringLiteral("IPad-1100-Radio"));
}

TEST_F(HttpJob, GatesRefuseWithTheirTextsOnTheThreadTheCallerAskedFor)
{
    struct Case {
        const char* name;
        bool connected;
        bool offline;
        bool sendWhenOffline;
        QByteArray regionReply; // empty: the region service does not answer
        QString user;
        QString message;
        QString error; // empty: the job goes through
    };
    const QByteArray outside = R"({"status":1,"flag":0})";
    const QList<Case> cases = {
        {"not connected", false, false, false, outside, {}, "tag", QStringLiteral("似乎没有联网")},
        {"offline mode", true, true, false, R"({"status":1,"flag":1})", {}, "tag", QStringLiteral("只能在wifi下连网")},
        {"offline mode, allowed", true, true, true, R"({"status":1,"flag":1})", {}, "tag", {}},
        {"outside the region", true, false, false, outside, {}, "tag", QStringLiteral("境外IP受限")},
        {"region undetermined", true, false, false, {}, {}, "tag", {}},
        {"outside, exempt account", true, false, false, outside, QStringLiteral("vexmoru58"), "tag", {}},
        {"outside, other account", true, false, false, outside, QStringLiteral("Vexmoru58"), "tag",
         QStringLiteral("境外IP受限")},
    };
    for (const Case& c : cases)
        for (const bool onMain : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(onMain ? "results asked on the main thread" : "results asked off it");
            MXConfigure::reset();
            service.clearLog();
            delegate = std::make_shared<RecordingDelegate>();
            env->connected = c.connected;
            env->offline = c.offline;
            env->userName = c.user;
            env->forcedUpdateChecks = 0;
            ConfigProtocol::saveChinaIp(0);
            if (c.regionReply.isEmpty())
                service.route("GET", "/check/isCn", FakeService::Reply::text("", 404));
            else
                ServiceRoutes::region(service, "/check/isCn", c.regionReply);
            service.route("GET", "/job", FakeService::Reply::text("through"));

            auto job = httpthread::initWithRequest(service.url("/job"));
            job->setM_isSendWhenOffline(c.sendWhenOffline);
            job->setIsCallBackOnMain(onMain);
            const auto call = run(job, c.message);
            if (c.error.isEmpty()) {
                EXPECT_EQ(call.data, QByteArray("through"));
            } else {
                EXPECT_EQ(call.error, c.error);
                EXPECT_EQ(service.requestCount("/job"), 0);
            }
            EXPECT_EQ(call.thread == qApp->thread(), onMain);
            settle();
            EXPECT_EQ(env->forcedUpdateChecks.load(), c.connected ? 1 : 0);
            if (!c.connected) {
                EXPECT_EQ(service.requestCount("/check/isCn"), 0);
            }
        }
}

TEST_F(HttpJob, FeedbackPassesTheJobsRegionGateButNotTheClients)
{
    ServiceRoutes::region(service, "/check/isCn", R"({"status":1,"flag":0})");
    service.route("GET", "/feedback", FakeService::Reply::text("sent"));
    const auto call = get("/feedback", QStringLiteral("feedback"));
    EXPECT_EQ(call.error, QStringLiteral("网络连接超时"));
    EXPECT_EQ(service.requestCount("/feedback"), 0);
}

// A request queues its check for a forced update on the main thread: the check goes to the
// environment the request ran under, also when another one is in place when the main thread runs it.
TEST_F(HttpJob, TheForcedUpdateCheckGoesToTheEnvironmentTheRequestRanUnder)
{
    service.route("GET", "/job", FakeService::Reply::text("through"));
    auto job = httpthread::initWithRequest(service.url("/job"));
    // Its gates run off the main thread, which does not turn meanwhile.
    std::async(std::launch::async, [job] { job->start(); }).get();
    const auto later = std::make_shared<TestEnvironment>();
    ServiceEnvironment::setInstance(later);
    settle();
    ServiceEnvironment::setInstance(env);
    EXPECT_EQ(env->forcedUpdateChecks.load(), 1);
    EXPECT_EQ(later->forcedUpdateChecks.load(), 0);
}

TEST_F(HttpJob, CancelledJobsReportNothing)
{
    service.route("GET", "/job", FakeService::Reply::text("x"));
    auto job = httpthread::initWithRequest(service.url("/job"));
    job->setHttpdelegate(delegate);
    job->cancel();
    EXPECT_TRUE(job->isFinished());
    queue.addOperation(job);
    queue.waitUntilAllOperationsAreStarted();
    settle();
    EXPECT_EQ(delegate->count(), 0);
    EXPECT_EQ(service.requestCount(), 0);
}

TEST_F(HttpJob, RepliesAndFailuresComeOnTheThreadTheCallerAskedFor)
{
    int closedPort;
    {
        FakeService gone;
        closedPort = gone.port();
    }
    service.route("GET", "/job", FakeService::Reply::text("x"));
    service.route("GET", "/broken", FakeService::Reply::text("", 500));
    struct Case {
        const char* name;
        QString url;
        QString error; // empty: the reply's body arrives
    };
    const QList<Case> cases = {
        {"reply", service.url("/job"), {}},
        {"server error", service.url("/broken"), QStringLiteral("服务器错误:500")},
        {"connection refused", QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort), QStringLiteral("网络连接超时")},
    };
    for (const Case& c : cases)
        for (const bool onMain : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(onMain ? "results asked on the main thread" : "results asked off it");
            delegate = std::make_shared<RecordingDelegate>();
            auto job = httpthread::initWithRequest(c.url);
            job->setIsCallBackOnMain(onMain);
            const auto call = run(job);
            EXPECT_EQ(call.error, c.error);
            EXPECT_EQ(call.thread == qApp->thread(), onMain);
        }
}

TEST(HttpJobUpload, BodyHoldsTheFieldsThenTheImage)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    auto job = httpthread::initPostImage(QStringLiteral("http://127.0.0.1:1/upload"), image);
    job->clearParam();
    job->pushParam(QStringLiteral("uid"), QStringLiteral("42"));
    job->pushParam(QStringLiteral("cmd"), QStringLiteral("7"));
    job->pushParam(QStringLiteral("userImage"), QStringLiteral("never sent"));
    job->pushParam(QStringLiteral("gone"), QStringLiteral("x"));
    job->pushParam(QStringLiteral("gone"), QString());
    const QByteArray body = job->multipartBody();

    EXPECT_TRUE(body.startsWith("--AaB03x\r\nContent-Disposition: form-data; name=\"cmd\"\r\n\r\n7\r\n"
                                "--AaB03x\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\n42\r\n"
                                "--AaB03x\r\nContent-Disposition: form-data; name=\"img\"; "
                                "filename=\"userImg.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n"));
    EXPECT_TRUE(body.endsWith("\r\n--AaB03x--"));
    EXPECT_FALSE(body.contains("userImage"));
    EXPECT_FALSE(body.contains("gone"));
    const qsizetype jpegAt = body.indexOf("image/jpeg\r\n\r\n") + 14;
    QImage sent;
    EXPECT_TRUE(sent.loadFromData(body.mid(jpegAt, body.size() - jpegAt - 12), "JPG"));
    EXPECT_EQ(sent.size(), image.size());
    EXPECT_TRUE(httpthread::initWithRequest(QStringLiteral("http://127.0.0.1:1/")).get()->multipartBody().isEmpty());
}

TEST(HttpJobUpload, AValueHoldingTheBoundaryGetsAnotherOne)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    auto job = httpthread::initPostImage(QStringLiteral("http://127.0.0.1:1/upload"), image);
    job->pushParam(QStringLiteral("nick"),
                   QStringLiteral("a\r\n--AaB03x\r\nContent-Disposition: form-data; name=\"uid\""));
    QByteArray boundary;
    const QByteArray body = job->multipartBody(&boundary);
    EXPECT_NE(boundary, QByteArray("AaB03x"));
    EXPECT_TRUE(body.startsWith("--" + boundary + "\r\n"));
    EXPECT_TRUE(body.endsWith("\r\n--" + boundary + "--"));
    EXPECT_EQ(body.count("--" + boundary + "\r\n"), 2) << "one field and the image";
}

using HttpClient = ServiceTest;

TEST_F(HttpClient, ReplyBlocksReachTheTapAndTheReplyAlike)
{
    FakeService::Reply streamed = FakeService::Reply::text(QByteArray(20000, 'z'));
    streamed.chunkSize = 4096;
    service.route("GET", "/stream", streamed);
    auto request = HttpRequest::create(service.url("/stream"));
    request->setIsNeedCheckIP(false);
    QByteArray tapped;
    request->setDidUnicomData([&](const QByteArray& block) { tapped += block; });
    bool finished = false;
    request->setCompletionHandler([&](HttpRequest&) { finished = true; });
    request->startAsynchronous();
    EXPECT_TRUE(processEventsUntil([&] { return finished; }));
    EXPECT_EQ(tapped, request->responseData());
    EXPECT_EQ(request->responseData().size(), 20000);
}

// A reply that announces more than the request takes is refused before its body is read: the
// cut one below would otherwise fail as a partial transfer, after its bytes were kept.
TEST_F(HttpClient, RepliesBeyondTheLimitFail)
{
    FakeService::Reply announced = FakeService::Reply::text(QByteArray(100000, 'a'));
    announced.dropAfter = 1000;
    FakeService::Reply unannounced = FakeService::Reply::text(QByteArray(5000, 'u'));
    unannounced.noLength = true;
    service.route("GET", "/big", FakeService::Reply::text(QByteArray(5000, 'b')));
    service.route("GET", "/announced", announced);
    service.route("GET", "/unannounced", unannounced);
    for (const char* path : {"/big", "/announced", "/unannounced"}) {
        SCOPED_TRACE(path);
        auto request = HttpRequest::create(service.url(QString::fromLatin1(path)));
        request->setIsNeedCheckIP(false);
        request->setMaxResponseBytes(4096);
        bool failed = false;
        request->setFailedHandler([&](HttpRequest&) { failed = true; });
        request->startAsynchronous();
        EXPECT_TRUE(processEventsUntil([&] { return failed; }));
        EXPECT_TRUE(request->responseData().isEmpty());
        EXPECT_EQ(request->errorText().toStdString(), "reply too large");
    }
}

// A failure nobody sees on screen leaves one line with the status or the transport error, and the
// address without its query, which may carry a secret.
TEST_F(HttpClient, FailuresLeaveOneLineWithoutTheQuery)
{
    service.route("GET", "/broken", FakeService::Reply::text("no", 500));
    service.route("GET", "/big", FakeService::Reply::text(QByteArray(5000, 'b')));
    struct Case {
        const char* path;
        const char* line;
    };
    for (const Case c : {Case{"/broken", "answered status 500"}, Case{"/big", "failed: reply too large"}}) {
        SCOPED_TRACE(c.path);
        LogCapture log("mubix.settings");
        auto request = HttpRequest::create(service.url(QString::fromLatin1(c.path) + "?password=hidden"));
        request->setIsNeedCheckIP(false);
        request->setMaxResponseBytes(4096);
        bool done = false;
        request->setCompletionHandler([&](HttpRequest&) { done = true; });
        request->setFailedHandler([&](HttpRequest&) { done = true; });
        request->startAsynchronous();
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
        const QStringList lines =
            log.linesWith({QString::fromLatin1(c.line), service.url(QString::fromLatin1(c.path))});
        EXPECT_EQ(lines.size(), 1) << log.lines().join('\n').toStdString();
        EXPECT_FALSE(log.lines().join('\n').contains("hidden"));
    }
}

// A small gzip reply that names far more than the request takes stops as its bytes arrive: the
// transfer ends once the inflated bytes pass the bound, long before the stream does, and fails
// with its one line as any reply too large.
TEST_F(HttpClient, AGzipReplyStopsWhereItsInflatedBytesPassTheBound)
{
    FakeService::Reply bomb = FakeService::Reply::json(QByteArray(16 << 20, ' '));
    bomb.gzip = true;
    bomb.chunkSize = 1024;
    bomb.chunkDelayMs = 2;
    service.route("GET", "/bomb", bomb);
    const qint64 packed = FakeService::gzip(bomb.body).size();
    LogCapture log("mubix.settings");
    auto request = HttpRequest::create(service.url("/bomb"));
    request->setIsNeedCheckIP(false);
    request->setInflatesGzip(true);
    request->setMaxResponseBytes(256 * 1024);
    qint64 received = 0;
    request->setDidUnicomData([&](const QByteArray& block) { received += block.size(); });
    bool failed = false;
    request->setFailedHandler([&](HttpRequest&) { failed = true; });
    request->startAsynchronous();
    ASSERT_TRUE(processEventsUntil([&] { return failed; }));
    EXPECT_EQ(request->errorText().toStdString(), "reply too large");
    EXPECT_TRUE(request->responseData().isEmpty());
    EXPECT_LT(received, packed / 8) << "of " << packed << " bytes";
    EXPECT_EQ(log.linesWith({QStringLiteral("failed: reply too large")}).size(), 1);
}

// Whoever holds a request is often held by its handlers. A request that ends without reporting
// (the client shut down mid-transfer, or the application ended before the main loop ran the
// report) lets go of them, so the two do not keep each other alive.
TEST_F(HttpClient, ARequestThatNeverReportsLetsGoOfItsHandlers)
{
    QTcpServer silent; // accepts through the kernel's backlog and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    service.route("GET", "/quick", FakeService::Reply::text("ok"));
    struct Owner {
        HttpRequest::Ptr request;
    };
    for (const bool shutDown : {true, false}) {
        SCOPED_TRACE(shutDown ? "client shut down" : "report dropped");
        const QString url =
            shutDown ? QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()) : service.url("/quick");
        auto owner = std::make_shared<Owner>();
        const HttpRequest::Ptr request = owner->request = HttpRequest::create(url);
        request->setIsNeedCheckIP(false);
        request->setCompletionHandler([owner](HttpRequest&) {});
        request->setFailedHandler([owner](HttpRequest&) {});
        const std::weak_ptr<Owner> watch = owner;
        owner.reset();
        request->startAsynchronous();
        if (shutDown) {
            ASSERT_TRUE(silent.waitForNewConnection(kPatientWaitMs));
            HttpSharedQueue::shutdown();
        } else {
            // Finished and handed back: the report is posted, and the main loop has not run it.
            const auto reported = [&] { return request->isFinished() && HttpSharedQueue::idle(); };
            for (int i = 0; i < 5000 && !reported(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(reported());
            QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        }
        EXPECT_TRUE(watch.expired());
    }
}

// A synchronous request carried out by its caller's thread: the bytes arrive on that thread, and
// its next request goes over the connection the last one opened.
TEST_F(HttpClient, RequestsOnTheCallersThreadArriveThereOverOneKeptConnection)
{
    service.route("GET", "/a", FakeService::Reply::text("first"));
    service.route("GET", "/b", FakeService::Reply::text("second", 404));
    std::thread([&] {
        for (const char* path : {"/a", "/b"}) {
            SCOPED_TRACE(path);
            auto request = HttpRequest::create(service.url(QString::fromLatin1(path)));
            request->setIsNeedCheckIP(false);
            request->setRunsOnCallingThread(true);
            std::thread::id tappedOn;
            request->setDidUnicomData([&](const QByteArray&) { tappedOn = std::this_thread::get_id(); });
            request->startSynchronous();
            EXPECT_TRUE(request->isFinished());
            EXPECT_FALSE(request->failed());
            EXPECT_EQ(tappedOn, std::this_thread::get_id());
        }
    }).join();
    const QList<FakeService::Request> asked = service.requests();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].remotePort, asked[1].remotePort) << "one kept-alive connection";
    EXPECT_TRUE(HttpSharedQueue::idle());
}

// The caller's own transfer ends as one on the network thread does: once its inactivity time
// passes on the platform clock, and once the client is closed at the application's end.
TEST_F(HttpClient, RequestsOnTheCallersThreadEndOnTheClockAndOnTheClientsClose)
{
    FakeService::Reply hanging = FakeService::Reply::text("never");
    hanging.hang = true;
    service.route("GET", "/hang", hanging);
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    struct Case {
        const char* ender;
        std::function<void()> end;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"time-out", [&] { clock->advance(HttpRequest::kDefaultTimeOutSeconds * 1000 + 1); }, "timed out"},
        {"close", [] { HttpSharedQueue::close(); }, "client shut down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ender);
        const int before = service.requestCount("/hang");
        auto request = HttpRequest::create(service.url("/hang"));
        request->setIsNeedCheckIP(false);
        request->setRunsOnCallingThread(true);
        std::thread caller([request] { request->startSynchronous(); });
        ASSERT_TRUE(processEventsUntil([&] { return service.requestCount("/hang") > before; }));
        EXPECT_FALSE(request->isFinished());
        c.end();
        caller.join();
        EXPECT_TRUE(request->failed());
        EXPECT_EQ(request->errorText(), QString::fromLatin1(c.error));
        HttpSharedQueue::open();
    }
    EXPECT_TRUE(HttpSharedQueue::idle());
}

// A reply whose bytes keep trickling in never lets the inactivity time-out pass: it ends as a
// silent one does once it falls behind the least rate, counted on the platform clock from its
// start, while one as long but above that rate is read to its end, however long it takes.
TEST_F(HttpClient, AReplyThatFallsBehindTheLeastRateEndsAndAnHonestSlowOneGoesOn)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    const qint64 least = HttpRequest::kLeastBytesPerSecond;
    const qint64 timeOutMs = HttpRequest::kDefaultTimeOutSeconds * 1000LL;
    struct Case {
        const char* name;
        int bytes;
        int chunk;
        qint64 bytesPerSecond; // on the clock
        bool ends;
        qint64 endsAtMs; // on the clock, from the start
    };
    // 64 KiB: 64 s at the least rate.
    const std::vector<Case> cases = {
        {"a byte a second", 200, 1, 1, true, timeOutMs},
        {"at half the least rate", 64 * 1024, 256, least / 2, true, 2 * timeOutMs},
        {"at the least rate", 64 * 1024, 1024, least, false, 0},
        {"at four times the least rate", 64 * 1024, 4096, 4 * least, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body(c.bytes, 'd');
        FakeService::Reply reply = FakeService::Reply::text(body);
        reply.chunkSize = c.chunk;
        reply.chunkDelayMs = 5;
        service.route("GET", "/trickle", reply);
        auto request = HttpRequest::create(service.url("/trickle"));
        request->setIsNeedCheckIP(false);
        // The clock moves with the bytes, at the case's rate.
        request->setDidUnicomData([&clock, &c](const QByteArray& block) {
            clock->advance(block.size() * 1000 / c.bytesPerSecond);
        });
        const qint64 start = clock->monotonicMs();
        bool reported = false;
        request->setFailedHandler([&](HttpRequest&) { reported = true; });
        request->setCompletionHandler([&](HttpRequest&) { reported = true; });
        request->startAsynchronous();
        ASSERT_TRUE(processEventsUntil([&] { return reported; }));
        const qint64 endedAt = clock->monotonicMs() - start;
        EXPECT_EQ(request->failed(), c.ends) << request->errorText().toStdString();
        if (c.ends) {
            EXPECT_EQ(request->errorText(), QStringLiteral("timed out"));
            // Never before the rule allows; soon after, give or take the bytes read in one go.
            EXPECT_GE(endedAt, c.endsAtMs);
            EXPECT_LE(endedAt, c.endsAtMs + 5000);
        } else {
            EXPECT_EQ(request->responseData(), body);
            EXPECT_GT(endedAt, timeOutMs) << "read past the time-out";
        }
    }
}

// A cancelled request reads no further, wherever it runs: the service sees its answer abandoned
// long before the claimed length, a synchronous caller wakes with the failure "cancelled", and no
// handler is called. One cancelled before it starts never reaches the service.
TEST_F(HttpClient, ACancelledRequestStopsReading)
{
    FakeService::Reply endless = FakeService::Reply::text("0123456789");
    endless.repeatTo = 50 * 1024 * 1024;
    endless.chunkSize = 1024;
    endless.chunkDelayMs = 20;
    service.route("GET", "/endless", endless);
    struct Case {
        const char* way;
        bool synchronous;
        bool onCallersThread;
    };
    const Case cases[] = {{"asynchronous", false, false}, {"synchronous", true, false}, {"caller's thread", true, true}};
    int abandoned = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const int before = service.requestCount("/endless");
        auto request = HttpRequest::create(service.url("/endless"));
        request->setIsNeedCheckIP(false);
        request->setRunsOnCallingThread(c.onCallersThread);
        bool reported = false;
        request->setCompletionHandler([&](HttpRequest&) { reported = true; });
        request->setFailedHandler([&](HttpRequest&) { reported = true; });
        std::thread caller;
        if (c.synchronous)
            caller = std::thread([request] { request->startSynchronous(); });
        else
            request->startAsynchronous();
        ASSERT_TRUE(processEventsUntil([&] { return service.requestCount("/endless") > before; }));
        request->cancel();
        if (caller.joinable())
            caller.join();
        EXPECT_TRUE(processEventsUntil([&] { return service.abandonedAnswers("/endless") > abandoned; }))
            << "the read goes on";
        abandoned = service.abandonedAnswers("/endless");
        ASSERT_TRUE(processEventsUntil([&] { return request->isFinished(); }));
        EXPECT_TRUE(request->failed());
        EXPECT_EQ(request->errorText(), QStringLiteral("cancelled"));
        EXPECT_TRUE(settleWork());
        EXPECT_FALSE(reported);
    }

    auto early = HttpRequest::create(service.url("/endless"));
    early->setIsNeedCheckIP(false);
    const int before = service.requestCount("/endless");
    early->cancel();
    early->startAsynchronous();
    ASSERT_TRUE(processEventsUntil([&] { return early->isFinished(); }));
    EXPECT_EQ(early->errorText(), QStringLiteral("cancelled"));
    EXPECT_EQ(service.requestCount("/endless"), before);
}

// Pictures are fetched a few at a time: while kMaxPicturesHeld of them are fetched and their
// replies held, further requests for pictures wait, and start as a reply is let go; a request for
// anything else goes by them, and a picture cancelled while it waits ends at once. A screen asks
// for dozens of pictures at once, and each reply may weigh megabytes.
TEST_F(HttpClient, PicturesAreFetchedAFewAtATimeWhileTheirRepliesAreHeld)
{
    service.route("GET", "/picture", FakeService::Reply::text(QByteArray(1000, 'p')));
    service.route("GET", "/list", FakeService::Reply::text("list"));
    const int most = HttpSharedQueue::kMaxPicturesHeld;
    std::vector<HttpRequest::Ptr> pictures;
    int fetched = 0;
    for (int i = 0; i < most + 2; ++i) {
        auto request = HttpRequest::create(service.url("/picture"));
        request->setIsNeedCheckIP(false);
        request->setCarriesPicture();
        request->setCompletionHandler([&](HttpRequest&) { ++fetched; });
        request->startAsynchronous();
        pictures.push_back(request);
    }
    ASSERT_TRUE(processEventsUntil([&] { return fetched == most; }));
    auto list = HttpRequest::create(service.url("/list"));
    list->setIsNeedCheckIP(false);
    list->startAsynchronous();
    ASSERT_TRUE(processEventsUntil([&] { return list->isFinished(); }));
    EXPECT_EQ(list->responseData(), QByteArray("list"));
    EXPECT_EQ(fetched, most);
    EXPECT_EQ(service.requestCount("/picture"), most);

    // The requests hold their replies: the last one still waits.
    const auto waiting = std::find_if(pictures.begin(), pictures.end(), [](const auto& r) { return !r->isFinished(); });
    ASSERT_NE(waiting, pictures.end());
    const HttpRequest::Ptr cancelled = *waiting;
    cancelled->cancel();
    ASSERT_TRUE(processEventsUntil([&] { return cancelled->isFinished(); }));
    EXPECT_EQ(cancelled->errorText(), QStringLiteral("cancelled"));

    // Letting go of one reply lets the next picture come.
    const auto held =
        std::find_if(pictures.begin(), pictures.end(), [](const auto& r) { return r->isFinished() && !r->failed(); });
    QByteArray reply = (*held)->responseData();
    pictures.erase(held);
    EXPECT_FALSE(processEventsUntil([&] { return fetched > most; }, 200)) << "a reply still held holds its place";
    reply.clear();
    ASSERT_TRUE(processEventsUntil([&] { return fetched == most + 1; }));
    EXPECT_EQ(service.requestCount("/picture"), most + 1);
    pictures.clear();
    EXPECT_TRUE(settleWork());
}

// A place that frees goes to a picture on screen before one off screen, then to one whose caller
// waits for it (it asks for one at a time: a carousel's next picture must not queue behind all
// that a grid asked for at once), then to the one asked for first.
TEST_F(HttpClient, AFreedPlaceGoesToAPictureOnScreenThenToOneItsCallerWaitsFor)
{
    service.route("GET", "/held", FakeService::Reply::text(QByteArray(1000, 'p')));
    struct Asked {
        const char* path;
        bool onScreen;
        bool callerWaits;
    };
    struct Case {
        const char* name;
        std::vector<Asked> asked; // in this order
        const char* first;
    };
    const Case cases[] = {
        {"a waiting caller's before a grid's",
         {{"/grid1", true, false}, {"/grid2", true, false}, {"/chain", true, true}},
         "/chain"},
        {"on screen before off screen", {{"/off1", false, false}, {"/off2", false, true}, {"/on", true, false}}, "/on"},
        {"the first asked for among equals", {{"/first", true, false}, {"/second", true, false}}, "/first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = [&](const QString& path) {
            auto request = HttpRequest::create(service.url(path));
            request->setIsNeedCheckIP(false);
            request->setCarriesPicture();
            return request;
        };
        std::vector<HttpRequest::Ptr> held;
        for (int i = 0; i < HttpSharedQueue::kMaxPicturesHeld; ++i) {
            held.push_back(picture(QStringLiteral("/held")));
            held.back()->startAsynchronous();
        }
        ASSERT_TRUE(processEventsUntil(
            [&] { return std::all_of(held.begin(), held.end(), [](const auto& r) { return r->isFinished(); }); }));
        std::vector<HttpRequest::Ptr> asked;
        std::vector<std::thread> callers;
        for (const Asked& a : c.asked) {
            service.route("GET", QString::fromLatin1(a.path), FakeService::Reply::text(QByteArray(1000, 'p')));
            auto request = picture(QString::fromLatin1(a.path));
            request->setPictureOnScreen(a.onScreen);
            asked.push_back(request);
            if (a.callerWaits)
                callers.emplace_back([request] { request->startSynchronous(); });
            else
                request->startAsynchronous();
            // Each reaches the gate before the next is asked for.
            const int waiting = int(asked.size());
            ASSERT_TRUE(processEventsUntil([&] { return HttpSharedQueue::picturesWaiting() == waiting; }));
        }

        held.pop_back(); // lets go of one reply: one place frees
        const auto started = [&] {
            int n = 0;
            for (const Asked& a : c.asked)
                n += service.requestCount(QString::fromLatin1(a.path));
            return n;
        };
        EXPECT_TRUE(processEventsUntil([&] { return started() == 1; }));
        EXPECT_EQ(service.requestCount(QString::fromLatin1(c.first)), 1);

        for (const auto& request : asked)
            request->cancel();
        for (std::thread& caller : callers)
            caller.join();
        asked.clear();
        held.clear();
        EXPECT_TRUE(settleWork());
        EXPECT_EQ(HttpSharedQueue::picturesWaiting(), 0);
    }
}

// A picture held back while others' replies are held has the time-out every request has: on the
// platform clock, it fails as timed out, reported to its handler or to its synchronous caller,
// and never reaches the service.
TEST_F(HttpClient, APictureHeldBackTimesOut)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    service.route("GET", "/picture", FakeService::Reply::text(QByteArray(1000, 'p')));
    const int most = HttpSharedQueue::kMaxPicturesHeld;
    const auto picture = [&] {
        auto request = HttpRequest::create(service.url("/picture"));
        request->setIsNeedCheckIP(false);
        request->setCarriesPicture();
        return request;
    };
    std::vector<HttpRequest::Ptr> held;
    for (int i = 0; i < most; ++i) {
        held.push_back(picture());
        held.back()->startAsynchronous();
    }
    ASSERT_TRUE(processEventsUntil(
        [&] { return std::all_of(held.begin(), held.end(), [](const auto& r) { return r->isFinished(); }); }));
    const auto waiting = picture();
    QString reported;
    waiting->setFailedHandler([&](HttpRequest& r) { reported = r.errorText(); });
    waiting->startAsynchronous();
    const auto caller = picture();
    std::thread synchronous([caller] { caller->startSynchronous(); });
    EXPECT_FALSE(processEventsUntil([&] { return waiting->isFinished() || caller->isFinished(); }, 200));

    clock->advance(HttpRequest::kDefaultTimeOutSeconds * 1000 + 1);
    const bool ended = processEventsUntil([&] { return caller->isFinished() && !reported.isEmpty(); });
    if (!ended)
        caller->cancel(); // lets the caller's thread go
    synchronous.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(caller->errorText(), QStringLiteral("timed out"));
    EXPECT_EQ(reported, QStringLiteral("timed out"));
    EXPECT_EQ(service.requestCount("/picture"), most);
    held.clear();
    EXPECT_TRUE(settleWork());
}

// On a slow link the places free up slowly: a picture waits for as long as the gate keeps moving,
// however long that takes in all, and times out only once no place has freed for its time-out.
TEST_F(HttpClient, APictureHeldBackWaitsWhileTheGateMoves)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    service.route("GET", "/picture", FakeService::Reply::text(QByteArray(1000, 'p')));
    service.route("GET", "/list", FakeService::Reply::text("list"));
    const int most = HttpSharedQueue::kMaxPicturesHeld;
    const qint64 timeOutMs = HttpRequest::kDefaultTimeOutSeconds * 1000LL;
    const qint64 stepMs = timeOutMs * 3 / 10;
    const auto start = [&](int count) {
        std::vector<HttpRequest::Ptr> started;
        for (int i = 0; i < count; ++i) {
            auto request = HttpRequest::create(service.url("/picture"));
            request->setIsNeedCheckIP(false);
            request->setCarriesPicture();
            request->startAsynchronous();
            started.push_back(request);
        }
        return started;
    };
    const auto finished = [](const std::vector<HttpRequest::Ptr>& requests) {
        return int(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r->isFinished(); }));
    };
    std::vector<HttpRequest::Ptr> held = start(most);
    ASSERT_TRUE(processEventsUntil([&] { return finished(held) == most; }));
    std::vector<HttpRequest::Ptr> waiting = start(most + 1);
    // A picture's wait runs from its arrival at the gate, which it reaches through the global
    // pool: the clock moves only once all have arrived. A request handed over after them is taken
    // in with them or later, so once it is answered they are all at the gate.
    ASSERT_TRUE(OperationQueue::globalQueue()->waitForDone(kPatientWaitMs));
    const auto behind = HttpRequest::create(service.url("/list"));
    behind->setIsNeedCheckIP(false);
    std::thread([behind] { behind->startSynchronous(); }).join();
    ASSERT_TRUE(behind->isFinished());
    ASSERT_FALSE(behind->failed()) << behind->errorText().toStdString();
    ASSERT_EQ(finished(waiting), 0);

    // One place frees every few seconds: the whole wait of the last ones is past their time-out.
    for (int freed = 0; freed < most; ++freed) {
        SCOPED_TRACE(freed);
        clock->advance(stepMs);
        held[freed].reset(); // lets go of its reply
        ASSERT_TRUE(processEventsUntil([&] { return finished(waiting) >= freed + 1; }));
    }
    EXPECT_GT(most * stepMs, timeOutMs);
    for (const auto& request : waiting)
        EXPECT_FALSE(request->failed()) << request->errorText().toStdString();
    EXPECT_EQ(service.requestCount("/picture"), 2 * most);

    // Then the gate stands still: the one still waiting fails once a whole time-out passes.
    const auto still = std::find_if(waiting.begin(), waiting.end(), [](const auto& r) { return !r->isFinished(); });
    ASSERT_NE(still, waiting.end());
    const HttpRequest::Ptr last = *still;
    clock->advance(timeOutMs + 1);
    ASSERT_TRUE(processEventsUntil([&] { return last->isFinished(); }));
    EXPECT_EQ(last->errorText(), QStringLiteral("timed out"));
    EXPECT_EQ(service.requestCount("/picture"), 2 * most);
    held.clear();
    waiting.clear();
    EXPECT_TRUE(settleWork());
}

// Thousands of requests against a service that never answers: curl is handed no more than
// kMaxTransfers at once, the rest wait in order, one cancelled while it waits ends at once, and
// the client's end ends every waiting request at once rather than working through them.
TEST_F(HttpClient, ThousandsOfRequestsWaitForAFewTransfersAndEndAtOnceAtShutdown)
{
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>()); // nothing times out
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const int most = HttpSharedQueue::kMaxTransfers;
    std::vector<HttpRequest::Ptr> requests;
    for (int i = 0; i < 3000; ++i) {
        auto request = HttpRequest::create(QStringLiteral("http://127.0.0.1:%1/%2").arg(silent.serverPort()).arg(i));
        request->setIsNeedCheckIP(false);
        request->startAsynchronous();
        requests.push_back(request);
    }
    std::vector<std::unique_ptr<QTcpSocket>> open;
    const auto accept = [&] {
        while (silent.hasPendingConnections())
            open.emplace_back(silent.nextPendingConnection());
        return int(open.size());
    };
    EXPECT_TRUE(processEventsUntil([&] { return accept() >= most; }));
    EXPECT_FALSE(processEventsUntil([&] { return accept() > most; }, 500));
    EXPECT_EQ(accept(), most);

    const HttpRequest::Ptr waiting = requests.back();
    waiting->cancel();
    EXPECT_TRUE(processEventsUntil([&] { return waiting->isFinished(); }));
    EXPECT_EQ(waiting->errorText(), QStringLiteral("cancelled"));
    EXPECT_EQ(accept(), most);

    auto shutdown = std::async(std::launch::async, [] { HttpSharedQueue::shutdown(); });
    ASSERT_EQ(shutdown.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    requests.pop_back();
    for (const auto& request : requests) {
        ASSERT_TRUE(request->isFinished());
        ASSERT_EQ(request->errorText(), QStringLiteral("client shut down"));
    }
    EXPECT_EQ(HttpSharedQueue::picturesWaiting(), 0);
    requests.clear();
    EXPECT_TRUE(settleWork());
}

TEST_F(HttpClient, OnlyHttpAndHttpsAreSpoken)
{
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x"}) {
        SCOPED_TRACE(url);
        auto request = HttpRequest::create(QString::fromLatin1(url));
        request->setIsNeedCheckIP(false);
        std::thread([request] { request->startSynchronous(); }).join();
        EXPECT_TRUE(request->failed());
        EXPECT_TRUE(request->responseData().isEmpty());
    }
}

} // namespace

namespace {

class HttpClientWithoutNames : private LoopbackUp, public ServiceTest {};

} // namespace

// A name whose server never answers is looked up on a thread that nothing can cut short: a
// transfer still looking it up ends at its time-out without holding the network thread for the
// other requests, and the client's end does not wait for the lookup either.
TEST_F(HttpClientWithoutNames, ANameThatNeverResolvesHoldsNeitherOtherRequestsNorTheClientsEnd)
{
    if (!ownMountNamespace::inside()) {
        silentNames::rerun("HttpClientWithoutNames.ANameThatNeverResolvesHoldsNeitherOtherRequestsNorTheClientsEnd");
        return;
    }
    SilentNameServer names(home.path());
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setInstance(clock);
    service.route("GET", "/ok", FakeService::Reply::text("ok"));
    // Each look-up names a host of its own, so that its question is told from the earlier one's.
    const auto unresolved = [](const QString& host) {
        auto request = HttpRequest::create(QStringLiteral("http://%1.never-answered.test/").arg(host));
        request->setIsNeedCheckIP(false);
        request->startAsynchronous();
        return request;
    };

    const HttpRequest::Ptr late = unresolved(QStringLiteral("late"));
    ASSERT_TRUE(names.questionCame("late"));
    clock->advance(HttpRequest::kDefaultTimeOutSeconds * 1000 + 1);
    EXPECT_TRUE(processEventsUntil([&] { return late->isFinished(); }, 2000));
    EXPECT_EQ(late->errorText(), QStringLiteral("timed out"));
    auto other = HttpRequest::create(service.url("/ok"));
    other->setIsNeedCheckIP(false);
    other->startAsynchronous();
    EXPECT_TRUE(processEventsUntil([&] { return other->isFinished(); }, 2000));
    EXPECT_EQ(other->responseData(), QByteArray("ok"));

    // The question of this look-up, not the earlier one's second: the request is in the client.
    const HttpRequest::Ptr ended = unresolved(QStringLiteral("ended"));
    ASSERT_TRUE(names.questionCame("ended"));
    auto shutdown = std::async(std::launch::async, [] { HttpSharedQueue::shutdown(); });
    EXPECT_EQ(shutdown.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    shutdown.wait();
    // The end of the request reaches it through the main loop.
    EXPECT_TRUE(processEventsUntil([&] { return ended->isFinished(); }, 2000));
    EXPECT_EQ(ended->errorText(), QStringLiteral("client shut down"));
}
