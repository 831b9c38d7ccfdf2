/*
 * Runs the offline-copy download engine against a local fake HTTP service and checks what it
 * leaves in files, library rows, task state and delegate calls. A test serves bytes on a route,
 * hands the engine a task, then pumps events until the recorder has seen a finish or a failure.
 * Those counters are the shared state, so a test that starts several songs clears them before each
 * new start. From there the tests cover resuming, repeated failure, refusal before any request,
 * and pauses during a transfer or an address lookup.
 */
#include "DownloadFixture.h"
#include "support/LogCapture.h"

#include "download/SimplifiedDownloadEngine.h"
#include "download/SimplifiedDownloadEngineDelegate.h"
#include "library/ManageAllMusic.h"
#include "library/ResultSet.h"
#include "platform/AppHome.h"
#include "platform/MainThread.h"
#include "settings/ConfigProtocol.h"
#include "statistic/FlowStatisticMgr.h"

#include <atomic>

namespace {

// Counts the engine's delegate calls. Plain integers are enough because the calls are expected on
// the main thread, the one that also polls the counters, and record() checks this on each call.
struct Recorder : SimplifiedDownloadEngineDelegate {
    void didStartTask(const DownTaskPtr&) override { record(started); }
    void didFinishTask(const DownTaskPtr&) override { record(finished); }
    void taskDidFailed(const DownTaskPtr&) override { record(failed); }
    void record(int& n)
    {
        EXPECT_TRUE(platform::isMainThread());
        ++n;
    }
    // Goes up once per attempt, not per task: a song that fails for good ends with 11 here and 1
    // in failed, while one refused before any request leaves it at 0.
    int started = 0;
    int finished = 0;
    int failed = 0;
};

// With several matching rows the path is that of the last one read; with none it stays empty and
// the count 0.
struct OfflineRow {
    int count = 0;
    QString path;
};

OfflineRow offlineRowsOf(const QString& name)
{
    // The table name goes in through arg() because SQL cannot bind an identifier; the song name is
    // bound. A null result set skips the loop and reads as no rows, so a failed query shows up as
    // a count of 0.
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT musicpath FROM %1 WHERE musicname = ? AND musicattribution = 3")
            .arg(ManageAllMusic::allmusicTableName()),
        {name});
    OfflineRow row;
    while (rs && rs->next()) {
        ++row.count;
        row.path = rs->queryStringValue(QStringLiteral("musicpath"));
    }
    return row;
}

QStringList tempFolder()
{
    // The name "x" only serves to learn the folder; no such file has to exist. A folder that is
    // missing also lists as empty.
    return QDir(QFileInfo(MXCommonTools::offlineTempFilePath(QStringLiteral("x"))).absolutePath()).entryList(QDir::Files);
}

} // namespace

class SimplifiedDownloadEngineTest : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        engine = SimplifiedDownloadEngine::create();
        engine->setDelegate(&recorder);
    }
    void TearDown() override
    {
        // Drops the fixture's reference to the engine before the base class takes down what the
        // downloads were set up on.
        engine.reset();
        DownloadTest::TearDown();
    }
    // Makes a new task for each call, so no progress or attempt count carries over, and returns it
    // for the test to inspect once the engine is done.
    DownTaskPtr start(const SongInfoPtr& s)
    {
        auto t = std::make_shared<DownTask>();
        t->setSongInfo(s);
        engine->startTask(t);
        return t;
    }
    bool waitEnded(int timeoutMs = 20000)
    {
        // True as soon as either counter is above zero, so a count left from an earlier song would
        // end the wait at once, before the new song has done anything.
        return processEventsUntil([this] { return recorder.finished + recorder.failed > 0; }, timeoutMs);
    }

    FakeService service;
    Recorder recorder;
    std::shared_ptr<SimplifiedDownloadEngine> engine;
};

TEST_F(SimplifiedDownloadEngineTest, AFinishedSongBecomesAnOfflineCopyInTheLibrary)
{
    const QByteArray body = songBytes(250000);
    service.serveFile(QStringLiteral("/songs/a.mp3"), body);
    const auto s = song("A", service.url("/songs/a.mp3"), body);
    const auto task = start(s);
    ASSERT_TRUE(waitEnded());
    const QString path = MXCommonTools::offlineFilePath(QStringLiteral("A.mp3"));
    EXPECT_EQ(recorder.started, 1);
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(fileAt(path), body);
    EXPECT_TRUE(tempFolder().isEmpty());
    EXPECT_TRUE(songFolder().isEmpty()) << "nothing goes to the download folder";
    EXPECT_EQ(task->downStatus, DownTask::Held);
    EXPECT_EQ(task->downProgress, 1.0);
    EXPECT_EQ(s->storeType(), 2);
    // The engine rewrites the song object it was given: its address is now the local file.
    EXPECT_EQ(s->songURL(), path);
    EXPECT_FALSE(engine->isEngineRunning());
    const OfflineRow row = offlineRowsOf(QStringLiteral("A"));
    EXPECT_EQ(row.count, 1);
    EXPECT_EQ(row.path, path);
    const auto requests = service.requestsTo(QStringLiteral("/songs/a.mp3"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().headers.value(QStringLiteral("unexternhandle")), QStringLiteral("unicomFlow"));

    // Fetched again, the song is not entered twice.
    recorder.finished = 0;
    // Needs a new song object, since the address in the first one now points to the local copy and
    // would not lead back to the service.
    start(song("A", service.url("/songs/a.mp3"), body));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(offlineRowsOf(QStringLiteral("A")).count, 1);
}

// The partial file continues with a range; a service that ignores the range starts it again; a
// dropped connection is retried from what arrived. The file is whole every time.
TEST_F(SimplifiedDownloadEngineTest, APartialFileIsResumed)
{
    struct Case {
        const char* what;
        qint64 partial;   // bytes already in the temporary file
        bool ignoreRange; // the service answers 200 with the whole body
        qint64 dropFirst; // the first answer is cut after this many bytes (-1: not cut)
        QStringList ranges; // the Range header of each request, empty for none
    };
    const Case cases[] = {
        {"resumed with a range", 90000, false, -1, {"bytes=90000-"}},
        {"the range ignored", 90000, true, -1, {"bytes=90000-"}},
        {"a dropped connection", 0, false, 70000, {"", "bytes=70000-"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("R%1").arg(n);
        const QString route = QStringLiteral("/songs/r%1.mp3").arg(n++);
        // n was already raised for the route, so song R0 gets songBytes(300000, 1), R1 gets 2 and
        // R2 gets 3. The bodies are built from different arguments.
        const QByteArray body = songBytes(300000, n);
        if (c.partial > 0) {
            const QString temp = MXCommonTools::offlineTempFilePath(name + QStringLiteral(".mp3"));
            // The file closes at the end of this block, which puts its buffered bytes on disk
            // before the engine looks for them.
            QFile f(temp);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // When the range is ignored, the old part is filled with 'x' instead of the song's
            // first 90000 bytes, so any of it surviving in the result breaks the final comparison.
            // With a working range it must be the true beginning, as only the bytes from 90000 on
            // are sent.
            f.write(c.ignoreRange ? QByteArray(int(c.partial), 'x') : body.left(c.partial));
        }
        int asked = 0;
        service.route(QStringLiteral("GET"), route, [&body, &asked, c](const FakeService::Request&) {
            FakeService::Reply r;
            r.body = body;
            r.ignoreRange = c.ignoreRange;
            // Only the first answer can be cut. In the third case it stops at 70000 bytes, and the
            // retry, which asks for "bytes=70000-", is served to the end.
            if (asked++ == 0)
                r.dropAfter = c.dropFirst;
            return r;
        });
        // Assigning in place clears the counters while the object keeps its address, so the
        // delegate set in SetUp stays valid.
        recorder = {};
        start(song(name, service.url(route), body));
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(recorder.finished, 1);
        EXPECT_EQ(fileAt(MXCommonTools::offlineFilePath(name + QStringLiteral(".mp3"))), body);
        QStringList ranges;
        // A request without the header adds an empty string, which is what the dropped connection
        // expects of its first request.
        for (const auto& r : service.requestsTo(route))
            ranges.append(r.headers.value(QStringLiteral("range")));
        EXPECT_EQ(ranges, c.ranges);
    }
    EXPECT_TRUE(tempFolder().isEmpty());
}

// Every failure is retried at once; the tenth retry asks for a new address, the eleventh
// failure fails the task for good. An error page is never taken for the song.
TEST_F(SimplifiedDownloadEngineTest, ElevenFailuresInARowFailTheTask)
{
    struct Case {
        const char* what;
        QString url;
        int failCode;
    };
    const Case cases[] = {
        {"connection refused", QStringLiteral("http://127.0.0.1:9/x.mp3"), SongFileRequest::ConnectionFailure},
        {"missing", service.url("/songs/none.mp3"), SongFileRequest::BadStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder = {};
        service.clearLog();
        const auto s = song(QString::fromLatin1(c.what), c.url, 5000);
        const auto task = start(s);
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(recorder.failed, 1);
        // One first attempt and ten retries, each announced to the delegate.
        EXPECT_EQ(recorder.started, 11);
        EXPECT_EQ(task->downStatus, DownTask::Failed);
        EXPECT_EQ(task->downProgress, -1.0);
        EXPECT_EQ(task->attenptTimesWhenFail, 0);
        EXPECT_FALSE(task->failReason().isEmpty());
        EXPECT_TRUE(s->songURLCheckTime().isNull()) << "the tenth failure asks for a new address";
        EXPECT_EQ(engine->failCode(), c.failCode);
        EXPECT_FALSE(engine->isEngineRunning());
        EXPECT_TRUE(QDir(MXCommonTools::offlineFileDir()).entryList(QDir::Files).isEmpty());
    }
    // Holds for the last case alone, whose log is still there after the loop: 11 attempts, 11
    // requests.
    EXPECT_EQ(service.requestCount(QStringLiteral("/songs/none.mp3")), 11);
}

// A song with no address, or whose file name would leave the folder, fails at once.
TEST_F(SimplifiedDownloadEngineTest, ASongThatCannotBeFetchedFailsAtOnce)
{
    // The file is really served, so a request for it would succeed; the count of 0 below then
    // shows that the name was refused before the network was used.
    service.serveFile(QStringLiteral("/songs/evil.mp3"), songBytes(1000));
    const auto noAddress = song("NoAddress", QString(), 1000);
    noAddress->setSongURLCheckTime(QDateTime());
    const auto escaping = song("../../Evil", service.url("/songs/evil.mp3"), 1000);
    for (const auto& s : {noAddress, escaping}) {
        SCOPED_TRACE(s->fileName().toStdString());
        recorder = {};
        const auto task = start(s);
        ASSERT_TRUE(waitEnded());
        EXPECT_EQ(recorder.failed, 1);
        EXPECT_EQ(recorder.started, 0);
        EXPECT_EQ(task->downStatus, DownTask::Failed);
        EXPECT_FALSE(engine->isEngineRunning());
    }
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Evil.mp3"))));
}

// Paused mid-song, the task stays and its partial file is continued when the engine starts again.
TEST_F(SimplifiedDownloadEngineTest, APausedSongContinuesWhereItStopped)
{
    const QByteArray body = songBytes(600000);
    serveSlowly(service, QStringLiteral("/songs/slow.mp3"), body);
    FlowStatisticMgr::shareInstance();
    // The settings an earlier test of this process counted into may still be the ones read.
    const qint64 before = ConfigProtocol::getSaveTotal();
    std::atomic<int> flows{0};
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("notify_inc_flow"), this, [&flows](const QString&, const QVariantMap&) { ++flows; });
    const auto task = start(song("Slow", service.url("/songs/slow.mp3"), body));
    // Three traffic notices mean that bytes have begun to arrive, so the pause falls within the
    // transfer and not before it.
    ASSERT_TRUE(processEventsUntil([&flows] { return flows >= 3; }));
    engine->pauseDownload();
    // A paused engine still counts as running and keeps its task, unlike one whose song has
    // finished or failed.
    EXPECT_TRUE(engine->isEngineRunning());
    EXPECT_EQ(engine->currentTask(), task);
    engine->startDownload();
    // The result is kept instead of asserted here, because a failing ASSERT returns from the test
    // and would skip removing the observer, which refers to the local counter.
    const bool ended = waitEnded();
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    FlowStatisticMgr::resetInstance();
    ASSERT_TRUE(ended);
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(fileAt(MXCommonTools::offlineFilePath(QStringLiteral("Slow.mp3"))), body);
    const auto requests = service.requestsTo(QStringLiteral("/songs/slow.mp3"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests.last().headers.value(QStringLiteral("range")).startsWith(QStringLiteral("bytes=")));
    // The exact offset depends on when the pause took hold, so the test only rules out a second
    // fetch from byte 0.
    EXPECT_NE(requests.last().headers.value(QStringLiteral("range")), QStringLiteral("bytes=0-"));
    EXPECT_EQ(ConfigProtocol::getSaveTotal() - before, body.size()) << "the traffic counted is what arrived";
}

TEST_F(SimplifiedDownloadEngineTest, DealFileNameKeepsTheNameInOneFolder)
{
    // Slashes become '&' and leading dots go: "../etc/passwd" gives "&etc&passwd". A name with
    // nothing left becomes "_", and dots at the end stay.
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("AC/DC - Back/Black"), QStringLiteral("AC&DC - Back&Black")},
        {QStringLiteral("..Baby One More Time"), QStringLiteral("Baby One More Time")},
        {QStringLiteral("../etc/passwd"), QStringLiteral("&etc&passwd")},
        {QStringLiteral("..."), QStringLiteral("_")},
        {QStringLiteral("Wait..."), QStringLiteral("Wait...")},
    };
    for (const auto& [name, saved] : names)
        EXPECT_EQ(SimplifiedDownloadEngine::DealFileName(name), saved) << name.toStdString();
    EXPECT_GT(SimplifiedDownloadEngine::freeDiskSpace(), 0.0);
}

// A pause while the tracker holds back the song's address: an answer without one fails nothing,
// and the paused song stays the engine's.
TEST_F(SimplifiedDownloadEngineTest, APauseDuringTheAddressLookupKeepsTheSongFromFailing)
{
    HeldTracker tracker(service, R"({"status":1})");
    // Has to exist before the start, as the wait below looks for a line logged during the set-up.
    const LogCapture log("mubix.download");
    auto s = song("Held", QString(), 1000);
    s->setSongURLCheckTime(QDateTime());
    const auto task = start(s);
    // Makes sure the lookup is under way, so that the pause lands between the question and its
    // answer.
    ASSERT_TRUE(processEventsUntil([&] { return tracker.lookups() > 0; }));
    engine->pauseDownload();
    tracker.answer();
    // The set-up ends by failing the task or by telling that a pause took it.
    ASSERT_TRUE(processEventsUntil([&] {
        // Accepts both outcomes, so a wrongly failed task ends the wait at once and is reported by
        // the checks below instead of by a timeout.
        return task->downStatus == DownTask::Failed || !log.linesWith({QStringLiteral("paused or replaced")}).isEmpty();
    }));
    EXPECT_EQ(recorder.failed, 0);
    EXPECT_NE(task->downStatus, DownTask::Failed);
    EXPECT_EQ(engine->currentTask(), task);
}
