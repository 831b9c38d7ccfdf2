#include "StatisticFixture.h"
#include "support/SettleWork.h"
#include "support/TempHome.h"

#include "statistic/MubixLoginAction.h"
#include "statistic/StartAction.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr const char* kUpload = "/app/i/dataflow.php";

// A frame of the upload: the header fields and the text the payload holds.
struct Frame {
    quint32 zero = 1;
    qint32 userId = -1;
    quint16 version = 0;
    quint32 length = 0;
    QString text;
};

Frame readFrame(const std::string& body)
{
    Frame f;
    const QByteArray b = QByteArray::fromStdString(body);
    if (b.size() < 23)
        return f;
    const auto le = [&b](int at, int n) {
        quint64 v = 0;
        for (int k = n - 1; k >= 0; --k)
            v = (v << 8) | quint8(b.at(at + k));
        return v;
    };
    f.zero = quint32(le(0, 4));
    f.userId = qint32(le(4, 4));
    f.version = quint16(le(8, 2));
    f.length = quint32(le(19, 4));
    f.text = QString::fromStdString(ReportSink::actionText(body));
    return f;
}

class UserActionUploadTest : public StatisticTest {
protected:
    std::shared_ptr<UserActionMgr> makeLog()
    {
        configure();
        auto log = UserActionMgr::shareInstance();
        EXPECT_TRUE(log->isNeedSave());
        return log;
    }
    std::vector<ReportSink::Report> uploads() const { return sink->reportsTo(kUpload); }
};

} // namespace

TEST_F(UserActionUploadTest, StartActionFirstThenOrderedBatchesOnce)
{
    auto log = makeLog();
    log->setIsManualStart(true);
    log->addSongPlayAction();
    log->addPlayLaterAction();

    clock->advance(UserActionMgr::kFirstCycleMs - 1);
    EXPECT_TRUE(uploads().empty());
    clock->advance(1);
    ASSERT_TRUE(waitForReports(kUpload, 1));
    ASSERT_TRUE(processEventsUntil([&] { return log->isStartActionSendSuccess(); }));
    const Frame start = readFrame(uploads().at(0).body);
    EXPECT_EQ(start.zero, 0u);
    EXPECT_EQ(start.userId, 0);
    EXPECT_EQ(start.version, 1100);
    EXPECT_EQ(start.length, uploads().at(0).body.size() - 23);
    EXPECT_TRUE(start.text.contains(QStringLiteral("&a=1000&b=程序启动")));
    EXPECT_TRUE(start.text.contains(QStringLiteral("&svar1=手动启动")));
    EXPECT_FALSE(start.text.contains(QStringLiteral("a=1010"))) << "the start action goes alone";
    const FakeService::Request request = service.requestsTo(kUpload).at(0);
    EXPECT_EQ(request.query.value("cmd"), "10001");
    EXPECT_EQ(request.query.value("imei"), kDevice);

    // Lines recorded before the acceptance were kept; the next cycle sends them in order.
    log->addMorePlayLaterAction();
    clock->advance(UserActionMgr::kCycleMs);
    ASSERT_TRUE(waitForReports(kUpload, 2));
    const QStringList lines = readFrame(uploads().at(1).body).text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("&a=1010&b=播放")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("&a=1011&b=稍后播")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("&a=1017&b=稍后播")));
    // The start action was rendered at the first cycle, after the first two lines.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("&z=1&")) && lines[2].contains(QStringLiteral("&z=4&")));
    ASSERT_TRUE(processEventsUntil([&] { return log->pendingBatches() == 0; }));

    // Nothing is sent twice: a cycle without new lines sends nothing.
    clock->advance(UserActionMgr::kCycleMs);
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(uploads().size(), 2u);
}

TEST_F(UserActionUploadTest, RefusedStartIsRetriedAndFailedBatchWaitsForNextCycle)
{
    service.route("POST", kUpload, FakeService::Reply::text("busy"));
    auto log = makeLog();
    log->addSongPlayAction();
    clock->advance(UserActionMgr::kFirstCycleMs);
    ASSERT_TRUE(processEventsUntil([&] { return service.requestCount(kUpload) == 1 && !log->isRequestOut(); }));
    clock->advance(UserActionMgr::kCycleMs);
    ASSERT_TRUE(processEventsUntil([&] { return service.requestCount(kUpload) == 2 && !log->isRequestOut(); }));
    EXPECT_FALSE(log->isStartActionSendSuccess()) << "only the exact reply \"ok\" accepts the start";
    // The same start line is sent again.
    EXPECT_EQ(service.requestsTo(kUpload).at(0).body, service.requestsTo(kUpload).at(1).body);

    service.removeRoute("POST", kUpload);
    clock->advance(UserActionMgr::kCycleMs);
    ASSERT_TRUE(processEventsUntil([&] { return log->isStartActionSendSuccess(); }));

    // The batch fails: it stays for the next cycle and nothing is lost.
    service.route("POST", kUpload, FakeService::Reply::text("", 500));
    clock->advance(UserActionMgr::kCycleMs);
    ASSERT_TRUE(processEventsUntil([&] { return service.requestCount(kUpload) >= 4; }));
    ASSERT_TRUE(processEventsUntil([&] { return !log->isRequestOut(); }));
    EXPECT_EQ(log->pendingBatches(), 1);

    service.removeRoute("POST", kUpload);
    sink->clear();
    log->addPlayLaterAction();
    clock->advance(UserActionMgr::kCycleMs);
    ASSERT_TRUE(waitForReports(kUpload, 2));
    const QString first = readFrame(uploads().at(0).body).text;
    const QString second = readFrame(uploads().at(1).body).text;
    EXPECT_TRUE(first.contains(QStringLiteral("&a=1010&")));
    EXPECT_FALSE(first.contains(QStringLiteral("&a=1011&")));
    EXPECT_TRUE(second.contains(QStringLiteral("&a=1011&")));
    ASSERT_TRUE(processEventsUntil([&] { return log->pendingBatches() == 0; }));
}

// A host that takes the connection and never answers: recording stays instant on the main
// thread, and later cycles wait for the one request that is out instead of piling up more.
TEST_F(UserActionUploadTest, DeadHostCostsTheCallerNothing)
{
    QTcpServer dead;
    ASSERT_TRUE(dead.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    QObject::connect(&dead, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = dead.nextPendingConnection()) {
            ++connections;
            s->setParent(&dead);
        }
    });
    ServiceHost::setOverride(QStringLiteral("http://127.0.0.1:%1").arg(dead.serverPort()));
    // A time-out longer than a cycle, so that the next cycle finds the request still out.
    configure("<useractionsample2>100</useractionsample2>"
              "<conntimeout wificonntimeout=\"120000\" g2conntimeout=\"120000\"/>",
              false);
    auto log = UserActionMgr::shareInstance();
    ASSERT_TRUE(log->isNeedSave());
    clock->advance(UserActionMgr::kFirstCycleMs);
    ASSERT_TRUE(processEventsUntil([&] { return connections == 1; }));

    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < 100; ++k)
        log->addSongPlayAction();
    clock->advance(UserActionMgr::kCycleMs);
    clock->advance(UserActionMgr::kCycleMs);
    // Waiting on the request would cost its 120 s time-out; a loaded or sanitized run takes seconds.
    EXPECT_LT(timer.elapsed(), 60000);
    processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(connections, 1) << "one request out at a time";
    EXPECT_EQ(ActionRecordData::shareInstance()->count(), 100) << "the lines wait for the start";
}

TEST_F(UserActionUploadTest, RecordListAndBacklogAreBounded)
{
    auto log = makeLog();
    for (qsizetype k = 0; k < ActionRecordData::kMaxLines + 5; ++k)
        log->addSongPlayAction();
    const QStringList lines = log->allRecords();
    ASSERT_EQ(lines.size(), ActionRecordData::kMaxLines);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("&z=6&"))) << "the oldest lines gave way";
}

TEST(UserActionFrame, HeaderAndBatchCuts)
{
    const TempHome home; // the frame's header names the account, read from its settings file
    const QByteArray frame = UserActionMgr::frame(QByteArray(11, 'x'));
    ASSERT_EQ(frame.size(), 34);
    EXPECT_EQ(frame.mid(19, 4), QByteArray::fromHex("0b000000"));
    EXPECT_TRUE(UserActionMgr::frame(QByteArray()).isEmpty());

    struct Case {
        QList<int> lineLengths;
        QList<int> batchLengths;
    };
    const Case cases[] = {
        {{1000, 1000}, {2002}},             // the second line makes it longer than 1536: one batch
        {{1536, 10}, {1536 + 2 + 10}},      // exactly 1536 is not longer: the next line cuts
        {{2000, 5}, {2000, 5}},             // a long line is a batch by itself
        {{}, {}},
    };
    for (const Case& c : cases) {
        QStringList lines;
        for (int n : c.lineLengths)
            lines.append(QString(n, QLatin1Char('a')));
        QList<int> got;
        for (const QString& batch : UserActionMgr::batches(lines))
            got.append(int(batch.size()));
        EXPECT_EQ(got, c.batchLengths);
    }
    // GB 18030, compressed with zlib's stream format.
    const QByteArray payload = UserActionMgr::payload(QStringLiteral("歌"));
    EXPECT_EQ(qUncompress(QByteArray::fromHex("00000002") + payload), QByteArray::fromHex("b8e8"));
}
