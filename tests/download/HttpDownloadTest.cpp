#include "DownloadFixture.h"
#include "support/ConnectedEnvironment.h"
#include "support/LogCapture.h"
#include "support/MonitorSink.h"
#include "support/SettleWork.h"
#include "support/SilentNameServer.h"

#include "support/LogCapture.h"

#include "download/SongFileRequest.h"
#include "library/ManageAllMusic.h"
#include "p2p/communicate/http/HttpUrl.h"
#include "settings/ServiceHost.h"
#include "library/ResultSet.h"
#include "settings/ConfigProtocol.h"
#include "statistic/FlowStatisticMgr.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netdb.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <csignal>
#include <thread>

class HttpDownloadTest : public DownloadTest {
protected:
    FakeService service;
};

TEST_F(HttpDownloadTest, AFinishedSongIsPlacedEnteredAndTheNextOneStarts)
{
    const QByteArray first = songBytes(300000, 1);
    const QByteArray second = songBytes(200000, 2);
    service.serveFile(QStringLiteral("/songs/first.mp3"), first);
    service.serveFile(QStringLiteral("/songs/second.mp3"), second);
    mgr()->addBatchDownTask({song("First", service.url("/songs/first.mp3"), first),
                             song("Second", service.url("/songs/second.mp3"), second)});
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(QStringLiteral("First.mp3"))), first);
    EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(QStringLiteral("Second.mp3"))), second);
    // The second song goes over the connection the first one left, not a new one.
    const auto firstAsked = service.requestsTo(QStringLiteral("/songs/first.mp3"));
    const auto secondAsked = service.requestsTo(QStringLiteral("/songs/second.mp3"));
    ASSERT_EQ(firstAsked.size(), 1);
    ASSERT_EQ(secondAsked.size(), 1);
    EXPECT_EQ(secondAsked[0].remotePort, firstAsked[0].remotePort) << "one kept-alive connection";
    const auto finished = mgr()->finishDownTask();
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished.first()->songInfo()->fileName(), QStringLiteral("Second")) << "newest first";
    EXPECT_EQ(finished.first()->songInfo()->storeType(), 2);
    EXPECT_EQ(finished.first()->songInfo()->songURL(), MXCommonTools::targetFilePath(QStringLiteral("Second.mp3")));
    EXPECT_EQ(notices.count(DownloadNotice::Finished), 2);
    EXPECT_TRUE(ManageAllMusic::isLocalMusicExistByHash(finished.first()->songInfo()->strFileHash(),
                                                        MXCommonTools::targetFilePath(QStringLiteral("Second.mp3"))));
    EXPECT_EQ(songFolder(), (QStringList{"First.mp3", "Second.mp3"}));

    // After a restart both come back as finished downloads.
    DownloadMgr::resetInstance();
    ASSERT_TRUE(mgr()->allDownTaskFromDB());
    EXPECT_EQ(mgr()->finishDownTask().size(), 2);
    EXPECT_EQ(mgr()->allTaskCount(), 0);
}

// The monitor hears of a download's start only while the network is connected.
TEST_F(HttpDownloadTest, AStartIsReportedOnlyWhileTheNetworkIsConnected)
{
    ServiceHost::setOverride(service.baseUrl());
    const MonitorSink monitor(service);
    const auto network = std::make_shared<SwitchedEnvironment>();
    ServiceEnvironment::setInstance(network);
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        ServiceEnvironment::setInstance(nullptr);
        ServiceHost::setOverride(QString());
    });
    const QByteArray quiet = songBytes(100000, 1);
    const QByteArray heard = songBytes(100000, 2);
    service.serveFile(QStringLiteral("/songs/quiet.mp3"), quiet);
    service.serveFile(QStringLiteral("/songs/heard.mp3"), heard);

    network->connected = false;
    {
        // A report made offline would only be refused at the door by the HTTP job.
        const LogCapture refused("mubix.statistic");
        mgr()->addBatchDownTask({song("Quiet", service.url("/songs/quiet.mp3"), quiet)});
        ASSERT_TRUE(waitAllFinished());
        ASSERT_TRUE(settleWork());
        EXPECT_TRUE(refused.linesWith({QStringLiteral("sendMonitor")}).isEmpty()) << "no report while offline";
    }
    network->connected = true;
    mgr()->addBatchDownTask({song("Heard", service.url("/songs/heard.mp3"), heard)});
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(mgr()->finishTaskCount(), 2);
    EXPECT_TRUE(monitor.waitFor(18, "1"));
    ASSERT_TRUE(settleWork());
    EXPECT_EQ(monitor.states(18), "1");
}

// A song whose name begins with dots is saved as a file the music folder and a file manager show.
TEST_F(HttpDownloadTest, ASongNamedWithLeadingDotsIsSavedAsAVisibleFile)
{
    const QByteArray body = songBytes(100000, 3);
    service.serveFile(QStringLiteral("/songs/dots.mp3"), body);
    mgr()->addBatchDownTask({song("..Lullaby", service.url("/songs/dots.mp3"), body)});
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(songFolder(), QStringList{QStringLiteral("Lullaby.mp3")});
    EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(QStringLiteral("Lullaby.mp3"))), body);
}

// A name longer than a file name may be (255 bytes) is saved under its longest start that fits,
// in whole characters, with its suffix; the task finds its file by that name.
TEST_F(HttpDownloadTest, ASongNamedLongerThanAFileNameIsSavedUnderItsStartThatFits)
{
    const struct {
        QString tail;
        int widest; // UTF-8 bytes of its widest character
    } cases[] = {
        {QString(50000, QChar(0x957F)), 3},                    // past what Qt finds a suffix in
        {QString(300, QLatin1Char('a')), 1},
        {QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(100), 4}, // pairs of UTF-16 units
    };
    int n = 0;
    for (const auto& c : cases) {
        const QByteArray body = songBytes(100000, 5 + n);
        const QString path = QStringLiteral("/songs/long%1.mp3").arg(n++);
        service.serveFile(path, body);
        const QString name = QStringLiteral("Band - Tune ") + c.tail;
        mgr()->addBatchDownTask({song(name, service.url(path), body)});
        ASSERT_TRUE(waitAllFinished());
        const QString file = QFileInfo(mgr()->finishDownTask().first()->savePath()).fileName();
        ASSERT_TRUE(songFolder().contains(file)) << songFolder().join(u',').left(200).toStdString();
        EXPECT_TRUE(file.endsWith(QLatin1String(".mp3"))) << file.left(40).toStdString();
        EXPECT_TRUE(name.startsWith(file.chopped(4))) << file.left(40).toStdString();
        // Room for the longest name made of it, "." + name + "_HQ.mp3.part", and no character more.
        const qsizetype bytes = QFile::encodeName(file.chopped(4)).size();
        EXPECT_LE(bytes, 255 - 13);
        EXPECT_GT(bytes + c.widest, 255 - 13);
        EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(file)), body);
    }
    EXPECT_EQ(songFolder().size(), 3);
}

TEST_F(HttpDownloadTest, ADroppedConnectionResumesWithARangeFromWhatArrived)
{
    const QByteArray body = songBytes(400000);
    const qint64 cut = 150000;
    int asked = 0;
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/cut.mp3"), [&](const FakeService::Request&) {
        FakeService::Reply r;
        r.body = body;
        r.contentType = "audio/mpeg";
        if (asked++ == 0)
            r.dropAfter = cut;
        return r;
    });
    mgr()->addBatchDownTask({song("Cut", service.url("/songs/cut.mp3"), body)});
    ASSERT_TRUE(waitAllFinished());
    const auto requests = service.requestsTo(QStringLiteral("/songs/cut.mp3"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests.at(0).headers.contains(QStringLiteral("range")));
    EXPECT_EQ(requests.at(1).headers.value(QStringLiteral("range")), QStringLiteral("bytes=%1-").arg(cut));
    EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(QStringLiteral("Cut.mp3"))), body);
    EXPECT_EQ(mgr()->finishDownTask().first()->attenptTimesWhenFail, 1);
}

TEST_F(HttpDownloadTest, AServiceThatIgnoresTheRangeStartsTheFileAgain)
{
    const QByteArray body = songBytes(200000);
    int asked = 0;
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/whole.mp3"), [&](const FakeService::Request&) {
        FakeService::Reply r;
        r.body = body;
        r.ignoreRange = true;
        if (asked++ == 0)
            r.dropAfter = 50000;
        return r;
    });
    mgr()->addBatchDownTask({song("Whole", service.url("/songs/whole.mp3"), body)});
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(QStringLiteral("Whole.mp3"))), body);
}

// A body that ends early without a length is resumed from where it ended; a resume answered from
// another byte than asked is refused and the file starts again. Either way the song is finished
// only whole.
TEST_F(HttpDownloadTest, ACutOrMisplacedAnswerIsResumedOrStartedAgainNeverFinishedWrong)
{
    const QByteArray body = songBytes(353233);
    struct Case {
        const char* name;
        std::function<void(FakeService::Reply&, int attempt)> script;
        QStringList ranges; // the Range asked by each request, "" for none
        QString logged = {}; // in the log of the refused answer
    };
    const Case cases[] = {
        {"no length, cut",
         [](FakeService::Reply& r, int attempt) {
             if (attempt == 0) {
                 r.noLength = true;
                 r.dropAfter = 100000;
             }
         },
         {"", "bytes=100000-"}},
        {"resume answered from byte 0",
         [](FakeService::Reply& r, int attempt) {
             if (attempt == 0)
                 r.dropAfter = 150000;
             else if (attempt == 1)
                 r.rangeFrom = 0;
         },
         {"", "bytes=150000-", ""},
         "asked from byte 150000, answered from byte 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(','));
        const QString path = QStringLiteral("/songs/%1.mp3").arg(name);
        int attempt = 0;
        service.route(QStringLiteral("GET"), path, [&](const FakeService::Request&) {
            FakeService::Reply r;
            r.body = body;
            c.script(r, attempt++);
            return r;
        });
        LogCapture log("mubix.download");
        mgr()->addBatchDownTask({song(name, service.url(path), body)});
        ASSERT_TRUE(waitAllFinished());
        EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(name + QStringLiteral(".mp3"))), body);
        if (!c.logged.isEmpty()) {
            EXPECT_EQ(log.linesWith({c.logged}).size(), 1) << log.lines().join(u'\n').toStdString();
        }
        QStringList ranges;
        for (const auto& r : service.requestsTo(path))
            ranges << r.headers.value(QStringLiteral("range"));
        EXPECT_EQ(ranges, c.ranges);
    }
}

// A whole answer that is not the song's file, by its size or its digest, is never finished: it
// fails for good after its retries and the song folder stays empty.
TEST_F(HttpDownloadTest, AnAnswerOfAnotherSizeOrDigestIsNeverFinished)
{
    const QByteArray body = songBytes(120000);
    QByteArray other = body;
    other[5000] = char(other[5000] + 1);
    struct Case {
        const char* name;
        FakeService::Reply reply;
    };
    // Named far larger than the song at its head: each try ends there, not after 256 MiB.
    FakeService::Reply larger = FakeService::Reply::text(body);
    larger.repeatTo = 256LL * 1024 * 1024;
    const Case cases[] = {
        {"digest", FakeService::Reply::text(other)},
        {"longer", FakeService::Reply::text(body + "trailing bytes")},
        {"announced", larger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.reasons.clear();
        const QString path = QStringLiteral("/songs/%1.mp3").arg(QLatin1String(c.name));
        service.route(QStringLiteral("GET"), path, c.reply);
        mgr()->addBatchDownTask({song(QString::fromLatin1(c.name), service.url(path), body)});
        ASSERT_TRUE(processEventsUntil([this] { return notices.count(DownloadNotice::Failed) == 1; }, 30000));
        EXPECT_EQ(notices.count(DownloadNotice::Finished), 0);
        EXPECT_EQ(mgr()->downloadFailCode(), SongFileRequest::WrongFile);
        EXPECT_TRUE(songFolder().isEmpty());
        const auto task = mgr()->allDownTask().first();
        EXPECT_EQ(task->downDataLen, 0) << "the row shows nothing of a refused body as kept";
        EXPECT_EQ(task->keptTempBytes(), 0);
        if (c.reply.repeatTo > 0) {
            EXPECT_TRUE(processEventsUntil(
                [&] { return service.abandonedAnswers(path) == service.requestCount(path); }, 5000))
                << service.abandonedAnswers(path) << " of " << service.requestCount(path) << " answers left";
        }
        mgr()->deleteDownTask(task);
    }
}

// Each failure is retried at once; the 30th clears the address's check time, the 31st fails the
// task for good. An error page or an operator's login page is a failure, never a song.
TEST_F(HttpDownloadTest, ThirtyRetriesThenTheTaskFailsForGood)
{
    struct Case {
        const char* name;
        std::function<QString(FakeService&)> url;
        int failCode;
    };
    const Case cases[] = {
        {"refused", [](FakeService&) { return QStringLiteral("http://127.0.0.1:9/x.mp3"); }, 1},
        {"missing", [](FakeService& s) { return s.url("/songs/none.mp3"); }, SongFileRequest::BadStatus},
        {"operator",
         [](FakeService& s) {
             s.serveFile(QStringLiteral("/login"), "please log in");
             FakeService::Reply r;
             r.status = 302;
             r.headers.insert("Location", s.url("/login?ssid=CMCC").toUtf8());
             s.route(QStringLiteral("GET"), QStringLiteral("/songs/wifi.mp3"), r);
             return s.url("/songs/wifi.mp3");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.reasons.clear();
        service.clearLog();
        const auto s = song(QString::fromLatin1(c.name), c.url(service), 5000);
        mgr()->addBatchDownTask({s});
        ASSERT_TRUE(processEventsUntil([this] { return notices.count(DownloadNotice::Failed) == 1; }, 20000));
        const auto task = mgr()->allDownTask().first();
        EXPECT_EQ(task->downStatus, DownTask::Failed);
        EXPECT_EQ(task->downProgress, -1.0);
        EXPECT_EQ(task->attenptTimesWhenFail, 0);
        EXPECT_EQ(notices.count(DownloadNotice::Started), 31);
        EXPECT_TRUE(s->songURLCheckTime().isNull()) << "the 30th failure asks for a new address";
        EXPECT_EQ(mgr()->downloadFailCode(), c.failCode);
        EXPECT_TRUE(songFolder().isEmpty());
        // The failure report names the server the song was asked of.
        EXPECT_TRUE(processEventsUntil([] { return mgr()->downloadFailIp() == inet_addr("127.0.0.1"); }));
        mgr()->deleteDownTask(task);
    }
}

TEST_F(HttpDownloadTest, TappingTheRunningTaskPausesItAndTappingAgainResumes)
{
    const QByteArray body = songBytes(600000);
    serveSlowly(service, QStringLiteral("/songs/slow.mp3"), body);
    mgr()->addBatchDownTask({song("Slow", service.url("/songs/slow.mp3"), body)});
    ASSERT_TRUE(processEventsUntil([this] { return notices.count(DownloadNotice::Progress) >= 3; }));
    const auto task = mgr()->allDownTask().first();
    mgr()->startOrPauseDownTask(task);
    EXPECT_EQ(task->downStatus, DownTask::Paused);
    EXPECT_EQ(notices.reasons.last(), DownloadNotice::Paused);
    mgr()->startOrPauseDownTask(task);
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(QStringLiteral("Slow.mp3"))), body);
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/songs/slow.mp3")).last().headers.contains(QStringLiteral("range")));
}

// No room for the file (a file-size limit stands in for a full disk): the task fails at once
// with the reason, and the song folder holds no part of it.
TEST_F(HttpDownloadTest, AFullDiskFailsTheTaskAndLeavesNoHalfSong)
{
    const QByteArray body = songBytes(3 * 1024 * 1024);
    service.serveFile(QStringLiteral("/songs/big.mp3"), body);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    mgr()->addBatchDownTask({song("Big", service.url("/songs/big.mp3"), body)});
    const bool failed = processEventsUntil([this] { return notices.count(DownloadNotice::Failed) == 1; }, 20000);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(failed);
    const auto task = mgr()->allDownTask().first();
    EXPECT_EQ(task->downStatus, DownTask::Failed);
    EXPECT_EQ(notices.count(DownloadNotice::Started), 1) << "a full disk is not asked again at once";
    EXPECT_EQ(mgr()->downloadFailCode(), SongFileRequest::WriteFailed);
    EXPECT_FALSE(task->failReason().isEmpty());
    EXPECT_TRUE(songFolder().isEmpty());
    // The row tells the bytes kept for the next attempt, now and after a restart.
    EXPECT_GT(task->keptTempBytes(), 0);
    EXPECT_EQ(task->downDataLen, task->keptTempBytes());
    const QList<DownTaskPtr> stored = DownTaskStore::allDownTaskFromDB().unfinished;
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->downDataLen, task->keptTempBytes());

    // With room again, a tap resumes the file from what was written.
    mgr()->startOrPauseDownTask(task);
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(QStringLiteral("Big.mp3"))), body);
}

// The file is named after what the address delivers: a fluent download answered with the MP3 is
// an .mp3 file. Every byte that arrives is counted as traffic.
TEST_F(HttpDownloadTest, TheFileIsNamedAfterWhatArrivedAndItsBytesAreCounted)
{
    FlowStatisticMgr::shareInstance();
    const qint64 before = ConfigProtocol::getSaveTotal();
    QList<qint64> totals;
    platform::NotificationCenter::defaultCenter()->addObserver(
        "notify_inc_flow", this,
        [&totals](const QString&, const QVariantMap& info) { totals.append(info.value("saveTotal").toLongLong()); });
    const QByteArray body = songBytes(250000);
    service.serveFile(QStringLiteral("/songs/fluent.mp3"), body);
    const auto fluent = song("Fluent", service.url("/songs/fluent.mp3"), body.size());
    fluent->setDownloadFileType(SongInfo::KindM4a);
    fluent->setUrlFileType(SongInfo::KindM4a);
    mgr()->addBatchDownTask({fluent});
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(songFolder(), QStringList{"Fluent.mp3"});
    EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(QStringLiteral("Fluent.mp3"))), body);
    EXPECT_EQ(mgr()->finishDownTask().first()->savePath(), MXCommonTools::targetFilePath(QStringLiteral("Fluent.mp3")));
    ASSERT_FALSE(totals.isEmpty());
    EXPECT_EQ(totals.last() - before, body.size());
    EXPECT_EQ(ConfigProtocol::getSaveTotal() - before, body.size());
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    FlowStatisticMgr::resetInstance();
}

// A fluent download answered with the MP3 writes "<name>.mp3.!mx": paused and read back at the
// next start, the task still finds that partial file and resumes it; finished, the song is local
// when it is asked for again in the same quality, in this run and the next.
TEST_F(HttpDownloadTest, AFluentSongAnsweredWithTheMp3ResumesAfterARestartAndIsNotFetchedTwice)
{
    const QByteArray body = songBytes(600000);
    serveSlowly(service, QStringLiteral("/songs/fluent.mp3"), body);
    const auto fluent = [&] {
        const auto s = song("Fluent", service.url("/songs/fluent.mp3"), body);
        s->setDownloadFileType(SongInfo::KindM4a);
        s->setUrlFileType(SongInfo::KindM4a);
        return s;
    };
    mgr()->addBatchDownTask({fluent()});
    ASSERT_TRUE(processEventsUntil([this] { return notices.count(DownloadNotice::Progress) >= 3; }));
    mgr()->startOrPauseDownTask(mgr()->allDownTask().first());
    const QString partial = MXCommonTools::tempFilePath(QStringLiteral("Fluent.mp3"));

    DownloadMgr::resetInstance(); // the application quits
    const qint64 held = QFileInfo(partial).size();
    ASSERT_GT(held, 0);
    ASSERT_LT(held, body.size());
    ASSERT_TRUE(mgr()->allDownTaskFromDB());
    EXPECT_EQ(QFileInfo(partial).size(), held) << "the start-up sweep keeps the partial file";
    const auto task = mgr()->allDownTask().first();
    EXPECT_EQ(task->tempPath(), partial);
    service.clearLog();
    mgr()->startOrPauseDownTask(task);
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(QStringLiteral("Fluent.mp3"))), body);
    EXPECT_EQ(service.requestsTo(QStringLiteral("/songs/fluent.mp3")).first().headers.value(QStringLiteral("range")),
              QStringLiteral("bytes=%1-").arg(held));

    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "in the same run");
        if (restarted) {
            DownloadMgr::resetInstance();
            ASSERT_TRUE(mgr()->allDownTaskFromDB());
        }
        const int local = notices.count(DownloadNotice::AlreadyLocal);
        mgr()->addBatchDownTask({fluent()});
        EXPECT_EQ(notices.count(DownloadNotice::AlreadyLocal), local + 1);
        EXPECT_EQ(mgr()->allTaskCount(), 0);
    }
    EXPECT_EQ(service.requestsTo(QStringLiteral("/songs/fluent.mp3")).size(), 1);
}

TEST(DownTaskIP, TheServerOfTheAddressInNetworkOrder)
{
    EXPECT_EQ(DownloadMgr::downTaskIP(QStringLiteral("http://127.0.0.1:9/x.mp3")), inet_addr("127.0.0.1"));
    EXPECT_EQ(DownloadMgr::downTaskIP(QString()), 0u);
    EXPECT_EQ(DownloadMgr::downTaskIP(QStringLiteral("/var/songs/a.mp3")), 0u);
    // A name goes through the system's resolver, which a bare root without a hosts file cannot ask.
    addrinfo* found = nullptr;
    if (getaddrinfo("localhost", nullptr, nullptr, &found) != 0)
        GTEST_SKIP() << "this system resolves no \"localhost\"";
    freeaddrinfo(found);
    EXPECT_EQ(DownloadMgr::downTaskIP(QStringLiteral("http://localhost/song.mp3")), inet_addr("127.0.0.1"));
}

// The server of a failed download and the p2p engine's hosts are looked up on threads the quit
// waits for: with a name server that never answers, each look-up gives up within its bound
// instead of the resolver's 20 s, and the thread goes on.
TEST(DownTaskIP, ANameServerThatNeverAnswersHoldsNoLookupPastItsBound)
{
    if (!ownMountNamespace::inside()) {
        silentNames::rerun("DownTaskIP.ANameServerThatNeverAnswersHoldsNoLookupPastItsBound");
        return;
    }
    const LoopbackUp loopback;
    QTemporaryDir folder;
    SilentNameServer names(folder.path());
    const std::vector<std::tuple<const char*, std::string, std::function<bool()>>> lookups = {
        {"download server", "songs",
         [] { return DownloadMgr::downTaskIP(QStringLiteral("http://songs.never-answered.test/a.mp3")) == 0; }},
        {"p2p host", "peers", [] { return communicate::detail::ResolveHost("peers.never-answered.test").empty(); }},
    };
    for (const auto& [what, label, lookup] : lookups) {
        SCOPED_TRACE(what);
        auto given = std::async(std::launch::async, lookup);
        ASSERT_TRUE(names.questionCame(label));
        ASSERT_EQ(given.wait_for(std::chrono::seconds(2)), std::future_status::ready);
        EXPECT_TRUE(given.get());
    }
}

// Pause all while the song tracker holds back the first song's address: when the answer comes,
// with an address or without one, every task stays paused and no song is fetched.
TEST_F(HttpDownloadTest, PauseAllWhileTheAddressIsLookedUpHoldsEveryTask)
{
    const QByteArray body = songBytes(100000);
    const QByteArray withAddress = QStringLiteral(R"({"status":1,"url":"%1","fileSize":%2})")
                                       .arg(service.url("/songs/held.mp3"))
                                       .arg(body.size())
                                       .toUtf8();
    for (const QByteArray& answer : {withAddress, QByteArray(R"({"status":1})")}) {
        SCOPED_TRACE(answer.toStdString());
        HeldTracker tracker(service, answer);
        service.serveFile(QStringLiteral("/songs/held.mp3"), body);
        QList<SongInfoPtr> songs;
        for (const QString name : {"One", "Two", "Three"}) {
            auto s = onlineSong(name, QString(), body.size(), md5Of(body));
            s->setSongURLCheckTime(QDateTime());
            songs.append(s);
        }
        mgr()->addBatchDownTask(songs);
        ASSERT_TRUE(processEventsUntil([&] { return tracker.lookups() > 0; }));
        mgr()->pauseAllDownTask();
        tracker.answer();
        ASSERT_TRUE(processEventsUntil([] { return mgr()->requestCount() == 0; }));
        ASSERT_TRUE(settleWork());
        EXPECT_EQ(service.requestCount(QStringLiteral("/songs/held.mp3")), 0);
        EXPECT_EQ(mgr()->finishTaskCount(), 0);
        EXPECT_EQ(notices.count(DownloadNotice::NoURL), 0);
        for (const auto& t : mgr()->allDownTask())
            EXPECT_EQ(t->downStatus, DownTask::Paused) << t->songInfo()->fileName().toStdString();
        mgr()->deleteDownTaskArray(mgr()->allDownTask());
    }
}

// A task started while another task's song is fetched: the other goes back to waiting first, and
// then the start of the new one is told (reasons 9, then 11).
TEST_F(HttpDownloadTest, StartingAnotherTaskPutsTheRunningOneBackBeforeItsStartIsTold)
{
    const QByteArray first = songBytes(600000, 1);
    const QByteArray second = songBytes(50000, 2);
    serveSlowly(service, QStringLiteral("/songs/first.mp3"), first);
    service.serveFile(QStringLiteral("/songs/second.mp3"), second);
    mgr()->addBatchDownTask({song("First", service.url("/songs/first.mp3"), first)});
    ASSERT_TRUE(processEventsUntil([this] { return notices.count(DownloadNotice::Progress) >= 1; }));
    mgr()->addBatchDownTask({song("Second", service.url("/songs/second.mp3"), second)});
    const auto items = mgr()->allDownTask();
    ASSERT_EQ(items.size(), 2);
    const DownTaskPtr running = items.at(0), other = items.at(1);
    ASSERT_EQ(running->downStatus, DownTask::Running);
    notices.reasons.clear();
    notices.infos.clear();
    // The running task's state when the start is told: the second song is small, so by the time
    // this thread looks again it may have finished and the first started once more.
    int runningStateWhenTold = -1;
    platform::NotificationCenter::defaultCenter()->addObserver(
        DownloadNotice::kName, this, [&](const QString&, const QVariantMap& info) {
            if (DownloadNotice::reason(info) == DownloadNotice::Started && runningStateWhenTold == -1)
                runningStateWhenTold = running->downStatus.load();
        });
    mgr()->innerStartDownTask(other);
    const bool told = processEventsUntil([this] { return notices.count(DownloadNotice::Started) == 1; });
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    ASSERT_TRUE(told);
    const qsizetype paused = notices.reasons.indexOf(DownloadNotice::Paused);
    const qsizetype started = notices.reasons.indexOf(DownloadNotice::Started);
    ASSERT_GE(paused, 0);
    EXPECT_LT(paused, started);
    EXPECT_EQ(DownloadNotice::task(notices.infos.at(paused)), running);
    EXPECT_EQ(DownloadNotice::task(notices.infos.at(started)), other);
    EXPECT_EQ(runningStateWhenTold, DownTask::Waiting);
    ASSERT_TRUE(waitAllFinished());
}

// The next waiting task starts only after the finished song was told: while the screens hear of
// the finished song (reason 5), nothing else is being fetched yet.
TEST_F(HttpDownloadTest, TheNextTaskStartsAfterTheFinishedSongIsTold)
{
    const QByteArray first = songBytes(40000, 1);
    const QByteArray second = songBytes(600000, 2);
    service.serveFile(QStringLiteral("/songs/first.mp3"), first);
    serveSlowly(service, QStringLiteral("/songs/second.mp3"), second);
    int requestsWhenTold = -1;
    int secondStateWhenTold = -1;
    platform::NotificationCenter::defaultCenter()->addObserver(
        DownloadNotice::kName, this, [&](const QString&, const QVariantMap& info) {
            if (DownloadNotice::reason(info) != DownloadNotice::Finished || requestsWhenTold != -1)
                return;
            requestsWhenTold = mgr()->requestCount();
            secondStateWhenTold = mgr()->allDownTask().value(0) ? mgr()->allDownTask().value(0)->downStatus.load() : -1;
        });
    mgr()->addBatchDownTask({song("First", service.url("/songs/first.mp3"), first),
                             song("Second", service.url("/songs/second.mp3"), second)});
    ASSERT_TRUE(waitAllFinished());
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    EXPECT_EQ(requestsWhenTold, 0);
    EXPECT_EQ(secondStateWhenTold, DownTask::Waiting);
    const qsizetype told = notices.reasons.indexOf(DownloadNotice::Finished);
    EXPECT_LT(told, notices.reasons.lastIndexOf(DownloadNotice::Started));
    EXPECT_EQ(fileAt(MXCommonTools::targetFilePath(QStringLiteral("Second.mp3"))), second);
}

// A transfer stalled after its first bytes ends at the cancel (the quit cancels every request),
// not at curl's next look at it, up to a second later. After the bytes curl looks again within a
// fifth of a second, then once a second: the cancel comes between two of those looks.
TEST_F(HttpDownloadTest, ACancelEndsAStalledTransferAtOnce)
{
    constexpr qint64 kBeforeStall = 20000;
    std::promise<void> resume;
    const std::shared_future<void> resumed = resume.get_future().share();
    FakeService::Reply stall;
    stall.body = songBytes(600000);
    stall.dropAfter = kBeforeStall;
    stall.beforeDrop = [resumed] { resumed.wait_for(std::chrono::seconds(30)); };
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/stall.mp3"), stall);
    SongFileRequest request(nullptr, service.url("/songs/stall.mp3"), home.file(QStringLiteral("stall.part")),
                            home.file(QStringLiteral("stall.mp3")));
    std::atomic<qint64> received{0};
    request.setReceived([&](qint64 n) { received += n; });
    std::atomic<bool> ended{false};
    SongFileRequest::Helpers helpers;
    std::thread worker([&] {
        request.run(helpers);
        ended = true;
    });
    const bool stalled = processEventsUntil([&] { return received >= kBeforeStall; }, 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto cancelled = std::chrono::steady_clock::now();
    request.cancel();
    while (!ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto took = std::chrono::steady_clock::now() - cancelled;
    resume.set_value();
    worker.join();
    ASSERT_TRUE(stalled) << "the first bytes never came";
    EXPECT_LT(took, std::chrono::milliseconds(300)) << "the transfer went on waiting after the cancel";
}

// The library holds one row for each song file. A song finished again through a task kept from
// an earlier run (its file deleted behind the library's back) replaced its row; a high-quality
// song, whose row holds the standard hash, and a row stored under an earlier home (read as the
// file of this home) each gained a second row, and the local music list showed the song twice.
TEST_F(HttpDownloadTest, ASongFinishedAgainKeepsOneLibraryRowForItsFile)
{
    struct Case {
        const char* what;
        int kind;
        bool earlierHomeRow;
    };
    for (const Case& c : {Case{"a high-quality song finished twice", SongInfo::KindSuperMp3, false},
                          Case{"a song whose row was stored under an earlier home", SongInfo::KindMp3, true}}) {
        SCOPED_TRACE(c.what);
        const QByteArray body = songBytes(150000, c.kind);
        const QString name = QStringLiteral("Again %1").arg(c.kind);
        service.serveFile(QStringLiteral("/songs/again%1.mp3").arg(c.kind), body);
        const auto make = [&] {
            const SongInfoPtr s = song(name, service.url(QStringLiteral("/songs/again%1.mp3").arg(c.kind)), body);
            s->setDownloadFileType(c.kind);
            if (c.kind == SongInfo::KindSuperMp3) {
                s->setStrFileHash(md5Of(QByteArrayLiteral("the standard file")));
                s->setSuperMp3Hash(md5Of(body));
                s->setSuperMp3Size(quint32(body.size()));
            }
            s->setSongURLCheckTime(QDateTime::currentDateTime());
            return s;
        };
        const QString file = MXCommonTools::targetFilePath(MXCommonTools::createFileNameFromSongInfo(make().get()));
        if (c.earlierHomeRow) {
            ManageAllMusic::NewRow old;
            old.musicName = name;
            old.musicPath = QStringLiteral("/earlier/home/Documents/mxmusic/") + QFileInfo(file).fileName();
            old.musicHash = make()->strFileHash();
            old.musicAttribution = ManageAllMusic::OriginProgramFile;
            ASSERT_TRUE(ManageAllMusic::createWithMusicName(old));
        }
        // Finished once or twice through a stored task, the file gone before the second time.
        for (int round = 0; round < (c.earlierHomeRow ? 1 : 2); ++round) {
            QFile::remove(file);
            auto task = std::make_shared<DownTask>();
            task->setSongInfo(make());
            task->setSavePath(file);
            task->setTempPath(MXCommonTools::tempFilePath(QFileInfo(file).fileName()));
            ASSERT_TRUE(DownTaskStore::addTaskToDB(task.get()));
            DownloadMgr::resetInstance();
            ASSERT_TRUE(mgr()->allDownTaskFromDB());
            const auto tasks = mgr()->allDownTask();
            ASSERT_EQ(tasks.size(), 1);
            mgr()->startOrPauseDownTask(tasks.first());
            ASSERT_TRUE(waitAllFinished());
            ASSERT_EQ(fileAt(file), body);
        }
        const auto rows = ManageAllMusic::findMusicByOwer(ManageAllMusic::OriginProgramFile);
        ASSERT_EQ(rows.size(), 1) << "rows for one file";
        EXPECT_EQ(rows.first()->MusicPath(), file);
        EXPECT_TRUE(ManageAllMusic::deleteMusicByAttributionID(ManageAllMusic::OriginProgramFile));
    }
}
