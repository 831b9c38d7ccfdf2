#include "DownloadFixture.h"

#include "library/ResultSet.h"
#include "support/ChildTestRun.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <cstdio>

namespace {

const char* const kChildHome = "MUBIX_DOWNLOAD_CHILD_HOME";
const char* const kChildUrls = "MUBIX_DOWNLOAD_CHILD_URLS";
constexpr qint64 kSongSize = 1024 * 1024;

QString nameOf(int i) { return QStringLiteral("Restart%1").arg(i); }

} // namespace

// The application's side, run as a child process that the test kills: queue the songs and keep
// downloading until killed.
TEST(DownloadRestartChild, DownloadsUntilKilled)
{
    const QString home = qEnvironmentVariable(kChildHome);
    if (home.isEmpty())
        GTEST_SKIP()
            << "run as the child of DownloadTest.KilledInTheMiddleOfDownloadsItResumesAndEndsByteIdentical only";
    platform::AppHome::setOverride(home);
    platform::AppHome::ensureBaseFolders();
    fileengine::InitPath();
    DataPersistenceFactory::dataPersistence()->initDataPersistence();
    DBVersionControl::makeChangeOnDBTable();
    const QStringList urls = qEnvironmentVariable(kChildUrls).split(QLatin1Char(' '));
    QList<SongInfoPtr> songs;
    for (int i = 0; i < urls.size(); ++i)
        songs.append(onlineSong(nameOf(i), urls.at(i), kSongSize, md5Of(songBytes(kSongSize, i + 1))));
    DownloadMgr::downloadMgr()->allDownTaskFromDB();
    DownloadMgr::downloadMgr()->addBatchDownTask(songs);
    processEventsUntil([] { return false; }, 600000);
}

// Killed in the middle of its downloads, the application comes back with every task in its
// list, resumes the files where they stopped and ends them byte for byte, over an intact
// database.
TEST_F(DownloadTest, KilledInTheMiddleOfDownloadsItResumesAndEndsByteIdentical)
{
    FakeService service;
    QList<QByteArray> bodies;
    QStringList urls;
    for (int i = 0; i < 3; ++i) {
        bodies.append(songBytes(kSongSize, i + 1));
        const QString path = QStringLiteral("/songs/restart%1.mp3").arg(i);
        service.route(QStringLiteral("GET"), path, [body = bodies.last()](const FakeService::Request&) {
            FakeService::Reply r;
            r.body = body;
            r.chunkSize = 16 * 1024;
            r.chunkDelayMs = 8;
            return r;
        });
        urls << service.url(path);
    }
    DataPersistenceFactory::reset();

    QProcess child;
    leaveTheShardToThisProcess();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildHome), home.path());
    env.insert(QString::fromLatin1(kChildUrls), urls.join(QLatin1Char(' ')));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // The child's log tells when it has recorded its first song as finished.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray childLog;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DownloadRestartChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    // Killed once the first song is in place and recorded, and the second is half there.
    const QString secondTemp = MXCommonTools::tempFilePath(nameOf(1) + QStringLiteral(".mp3"));
    const bool midway = processEventsUntil(
        [&] {
            childLog += child.readAllStandardError();
            return childLog.contains("download finished:") && QFileInfo(secondTemp).size() > kSongSize / 3;
        },
        60000);
    std::fputs(childLog.constData(), stderr);
    // A child that has ended has no process id: kill(0) would end this test's whole process group.
    if (const pid_t pid = pid_t(child.processId()); pid > 0)
        ::kill(pid, SIGKILL);
    child.waitForFinished();
    ASSERT_TRUE(midway);
    const qint64 cutAt = QFileInfo(secondTemp).size();
    ASSERT_LT(cutAt, kSongSize);

    DataPersistenceFactory::dataPersistence()->initDataPersistence();
    auto check = DataPersistenceFactory::dataPersistence()->executeQuery(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check && check->next());
    EXPECT_EQ(check->queryStringValue(QStringLiteral("integrity_check")), QStringLiteral("ok"));

    ASSERT_TRUE(mgr()->allDownTaskFromDB());
    ASSERT_EQ(mgr()->finishDownTask().size(), 1);
    EXPECT_EQ(mgr()->finishDownTask().first()->songInfo()->fileName(), nameOf(0));
    ASSERT_EQ(mgr()->allTaskCount(), 2);
    for (const auto& t : mgr()->allDownTask())
        EXPECT_EQ(t->downStatus, DownTask::Paused);

    service.clearLog();
    mgr()->startAllDownTask();
    ASSERT_TRUE(waitAllFinished(60000));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fileAt(MXCommonTools::targetFilePath(nameOf(i) + QStringLiteral(".mp3"))) == bodies.at(i)) << i;
    const auto resumed = service.requestsTo(QStringLiteral("/songs/restart1.mp3"));
    ASSERT_FALSE(resumed.isEmpty());
    EXPECT_EQ(resumed.first().headers.value(QStringLiteral("range")), QStringLiteral("bytes=%1-").arg(cutAt));
    EXPECT_EQ(mgr()->finishDownTask().size(), 3);
    EXPECT_EQ(songFolder().size(), 3);
}

// After a power cut a partial file can keep its length while its last blocks never reached the
// disk (zeros where the bytes were). The download resumes from the file's length; the song's
// digest refuses the joined file, and the next attempt fetches it whole instead of placing it.
TEST_F(DownloadTest, APartialFileWithATornTailIsCaughtByTheDigestAndFetchedAgain)
{
    FakeService service;
    const QByteArray body = songBytes(kSongSize, 7);
    service.route(QStringLiteral("GET"), QStringLiteral("/songs/torn.mp3"), [body](const FakeService::Request&) {
        FakeService::Reply r;
        r.body = body;
        return r;
    });
    const qint64 held = 400000, torn = 64 * 1024;
    const QString name = QStringLiteral("Torn");
    const QString temp = MXCommonTools::tempFilePath(name + QStringLiteral(".mp3"));
    QDir().mkpath(QFileInfo(temp).path());
    {
        QFile f(temp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body.left(held - torn) + QByteArray(torn, '\0'));
    }
    auto stored = std::make_shared<DownTask>();
    stored->setSongInfo(onlineSong(name, service.url("/songs/torn.mp3"), body.size(), md5Of(body)));
    stored->setSavePath(MXCommonTools::targetFilePath(name + QStringLiteral(".mp3")));
    stored->setTempPath(temp);
    stored->downProgress = double(held) / double(body.size());
    ASSERT_TRUE(DownTaskStore::addTaskToDB(stored.get()));

    ASSERT_TRUE(mgr()->allDownTaskFromDB());
    ASSERT_EQ(mgr()->allTaskCount(), 1);
    mgr()->startAllDownTask();
    ASSERT_TRUE(waitAllFinished(60000));
    EXPECT_TRUE(fileAt(stored->savePath()) == body);
    EXPECT_EQ(notices.count(DownloadNotice::Finished), 1);
    QStringList ranges;
    for (const auto& r : service.requestsTo(QStringLiteral("/songs/torn.mp3")))
        ranges << r.headers.value(QStringLiteral("range"));
    EXPECT_EQ(ranges, (QStringList{QStringLiteral("bytes=%1-").arg(held), QString()}));
    EXPECT_EQ(songFolder(), QStringList{QStringLiteral("Torn.mp3")});
}
