#include "DownloadFixture.h"

#include "download/SegmentDownloader.h"
#include "library/ManageAllMusic.h"
#include "library/ResultSet.h"
#include "statistic/RealtimeMonitor.h"
#include "support/FileSizeLimit.h"

namespace {

// The kinds stored for a song's hash, in DownTask and in DownTaskCopy.
QString storedKinds(const QString& hash)
{
    QString kinds;
    for (const char* table : {"DownTask", "DownTaskCopy"}) {
        auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
            QStringLiteral("SELECT QualityType FROM %1 WHERE FileHash = ? ORDER BY QualityType").arg(QLatin1String(table)),
            {hash});
        kinds += QLatin1Char('[');
        while (rs && rs->next())
            kinds += QString::number(rs->queryIntValue(QStringLiteral("QualityType")));
        kinds += QLatin1Char(']');
    }
    return kinds;
}

} // namespace

// Songs whose address leads nowhere, so that a started task never finishes during the test.
class DownloadQueueTest : public DownloadTest {
protected:
    static SongInfoPtr offline(const QString& name) { return song(name, QStringLiteral("http://127.0.0.1:9/") + name, 1000); }
    void SetUp() override
    {
        DownloadTest::SetUp();
        mgr()->setIsWaitingCache(true); // the first add queues without starting
    }
};

TEST_F(DownloadQueueTest, ABatchQueuesItsSongsAtTheHeadInOrderAndReportsOnce)
{
    mgr()->addBatchDownTask({offline("old")});
    notices.reasons.clear();
    mgr()->setIsWaitingCache(true);
    mgr()->addBatchDownTask({offline("a"), offline("b"), offline("c")});
    QStringList order;
    for (const auto& t : mgr()->allDownTask())
        order << t->songInfo()->fileName();
    EXPECT_EQ(order, (QStringList{"old", "a", "b", "c"})) << "tasks of this run stay in the order they were queued";
    EXPECT_EQ(notices.reasons, (QList<int>{DownloadNotice::BatchSeveral, DownloadNotice::BatchEnded}));
    EXPECT_EQ(notices.infos.last().value(DownloadNotice::kTargetKey).toInt(), 0);
    for (const auto& t : mgr()->allDownTask())
        EXPECT_EQ(t->downStatus, DownTask::Waiting) << "waiting for the cache: nothing starts";
}

TEST_F(DownloadQueueTest, OneHighQualitySongReportsItsNameAndTheCount)
{
    auto hq = offline("hq");
    hq->setDownloadFileType(SongInfo::KindSuperMp3);
    hq->setSuperMp3Hash(QStringLiteral("HQHASH"));
    mgr()->addBatchDownTask({hq});
    ASSERT_EQ(notices.reasons, (QList<int>{DownloadNotice::Queued, DownloadNotice::BatchEnded}));
    EXPECT_EQ(notices.infos.first().value(DownloadNotice::kTargetKey).toString(), QStringLiteral("hq"));
    EXPECT_EQ(notices.infos.last().value(DownloadNotice::kTargetKey).toInt(), 1);
    EXPECT_TRUE(mgr()->isSuperMp3DownFileEixstInTaskQueueByHash(QStringLiteral("hqhash")));
}

TEST_F(DownloadQueueTest, QueuedAndLocalSongsAreRefused)
{
    mgr()->addBatchDownTask({offline("queued")});
    notices.reasons.clear();
    mgr()->addBatchDownTask({offline("queued")});
    EXPECT_EQ(notices.reasons,
              (QList<int>{DownloadNotice::AlreadyQueued, DownloadNotice::BatchSeveral, DownloadNotice::BatchEnded}));

    ManageAllMusic::NewRow row;
    row.musicName = QStringLiteral("local");
    row.musicPath = MXCommonTools::targetFilePath(QStringLiteral("local.mp3"));
    row.musicAttribution = ManageAllMusic::OriginProgramFile;
    ASSERT_TRUE(ManageAllMusic::createWithMusicName(row));
    notices.reasons.clear();
    mgr()->addBatchDownTask({offline("local")});
    EXPECT_EQ(notices.reasons,
              (QList<int>{DownloadNotice::AlreadyLocal, DownloadNotice::BatchNone, DownloadNotice::BatchEnded}));

    // A file in the song folder that the library does not know is fetched again.
    QFile stray(MXCommonTools::targetFilePath(QStringLiteral("stray.mp3")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    mgr()->setIsWaitingCache(true);
    mgr()->addBatchDownTask({offline("stray")});
    EXPECT_EQ(mgr()->allTaskCount(), 2);
}

TEST_F(DownloadQueueTest, NamesFromTheServiceStayInsideTheSongFolder)
{
    mgr()->addBatchDownTask({offline("../../etc/passwd"), offline("a/b")});
    const auto tasks = mgr()->allDownTask();
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks.at(0)->songInfo()->fileName(), QStringLiteral("&..&etc&passwd"));
    EXPECT_EQ(tasks.at(1)->songInfo()->fileName(), QStringLiteral("a&b"));
    for (const auto& t : tasks) {
        EXPECT_EQ(QFileInfo(t->savePath()).absolutePath(), MXCommonTools::targetFileDir());
        EXPECT_TRUE(t->tempPath().startsWith(platform::AppHome::cachesPath())) << t->tempPath().toStdString();
    }
}

TEST_F(DownloadQueueTest, DeletingRemovesTheTaskAndItsRowsOnly)
{
    mgr()->addBatchDownTask({offline("keep"), offline("drop")});
    const auto drop = mgr()->allDownTask().at(1);
    notices.reasons.clear();
    mgr()->deleteDownTask(drop);
    ASSERT_EQ(mgr()->allTaskCount(), 1);
    EXPECT_EQ(mgr()->allDownTask().first()->songInfo()->fileName(), QStringLiteral("keep"));
    EXPECT_EQ(notices.reasons, QList<int>{DownloadNotice::Deleted});
    mgr()->addBatchDownTask({offline("next")});
    EXPECT_EQ(mgr()->allDownTask().at(1)->songInfo()->fileName(), QStringLiteral("next"))
        << "the insertion index shrank with the deleted task";
    DownloadMgr::resetInstance();
    ASSERT_TRUE(mgr()->allDownTaskFromDB());
    QStringList stored;
    for (const auto& t : mgr()->allDownTask())
        stored << t->songInfo()->fileName();
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"keep", "next"}));
}

TEST_F(DownloadQueueTest, PauseAllThenStartAllMakesEveryTaskWaitAndStartsTheFirst)
{
    mgr()->addBatchDownTask({offline("one"), offline("two")});
    mgr()->pauseAllDownTask();
    for (const auto& t : mgr()->allDownTask())
        EXPECT_EQ(t->downStatus, DownTask::Paused);
    EXPECT_EQ(notices.reasons.last(), DownloadNotice::AllPaused);
    mgr()->startAllDownTask();
    EXPECT_EQ(mgr()->allDownTask().at(1)->downStatus, DownTask::Waiting);
    EXPECT_TRUE(processEventsUntil([this] { return notices.count(DownloadNotice::Started) > 0; }));
}

// On a full disk the task rows cannot be written: no song is queued, the add ends with the
// notice that says so, and nothing is missing after a restart that the window had shown.
TEST_F(DownloadQueueTest, TasksTheDiskCannotKeepAreNotQueued)
{
    {
        FileSizeLimit full(0);
        mgr()->addBatchDownTask({offline("a"), offline("b")});
        EXPECT_EQ(mgr()->innerAddDownTask(offline("c")), 4);
    }
    EXPECT_EQ(mgr()->allTaskCount(), 0);
    EXPECT_EQ(notices.reasons, (QList<int>{DownloadNotice::BatchNone, DownloadNotice::BatchEnded,
                                           DownloadNotice::NotKept, DownloadNotice::NotKept}));
    EXPECT_EQ(notices.infos.at(2).value(DownloadNotice::kTargetKey).toInt(), 2);
    EXPECT_EQ(notices.infos.at(3).value(DownloadNotice::kTargetKey).toInt(), 1);

    // With room again the same songs queue, and are there after a restart.
    notices.reasons.clear();
    mgr()->setIsWaitingCache(true);
    mgr()->addBatchDownTask({offline("a"), offline("b")});
    EXPECT_EQ(notices.reasons, (QList<int>{DownloadNotice::BatchSeveral, DownloadNotice::BatchEnded}));
    DownloadMgr::resetInstance();
    ASSERT_TRUE(mgr()->allDownTaskFromDB());
    EXPECT_EQ(mgr()->allTaskCount(), 2);
}

// Several tasks' rows go in one transaction: a row that cannot be deleted keeps every row of the
// batch, and the next start finds them all. The other quality of a song stays queued.
TEST_F(DownloadQueueTest, DeletingSeveralTasksRemovesTheirRowsTogetherAndKeepsTheOtherQuality)
{
    const SongInfoPtr m4a = offline("a");
    m4a->setDownloadFileType(SongInfo::KindM4a);
    mgr()->addBatchDownTask({offline("a"), offline("b"), m4a});
    ASSERT_EQ(mgr()->allTaskCount(), 3);
    const QString a = offline("a")->strFileHash();
    const QString b = offline("b")->strFileHash();
    ASSERT_EQ(storedKinds(a), QStringLiteral("[12][12]"));
    const auto mp3s = [] {
        QList<DownTaskPtr> found;
        for (const DownTaskPtr& t : mgr()->allDownTask())
            if (t->downItemFileType == SongInfo::KindMp3)
                found << t;
        return found;
    };

    const auto db = DataPersistenceFactory::dataPersistence();
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TRIGGER keep_b BEFORE DELETE ON DownTaskCopy "
                                                 "WHEN old.FileName = 'b' BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    mgr()->deleteDownTaskArray(mp3s());
    EXPECT_EQ(storedKinds(a), QStringLiteral("[12][12]")) << "the batch's first task kept its rows too";
    EXPECT_EQ(storedKinds(b), QStringLiteral("[2][2]"));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("DROP TRIGGER keep_b")));

    DownloadMgr::resetInstance();
    ASSERT_TRUE(mgr()->allDownTaskFromDB());
    ASSERT_EQ(mp3s().size(), 2);
    notices.reasons.clear();
    mgr()->deleteDownTaskArray(mp3s());
    EXPECT_EQ(storedKinds(a), QStringLiteral("[1][1]"));
    EXPECT_EQ(storedKinds(b), QStringLiteral("[][]"));
    ASSERT_EQ(mgr()->allTaskCount(), 1);
    EXPECT_EQ(mgr()->allDownTask().first()->downItemFileType, SongInfo::KindM4a);
    EXPECT_EQ(notices.reasons, QList<int>{DownloadNotice::Deleted});
}

// Finished downloads deleted by their songs' hashes, as a deletion of local songs does: for each
// hash in turn the first listed download of that hash goes, whatever the case of its letters. The
// rows of them all go in one transaction, in which a row that cannot be deleted stays alone, as it
// would have by itself.
TEST_F(DownloadQueueTest, FinishedDownloadsDeletedByHashGoFirstListedFirst)
{
    const auto finish = [](const char* name, const char* hash, int kind) {
        const SongInfoPtr s = offline(QString::fromLatin1(name));
        s->setStrFileHash(QString::fromLatin1(hash));
        s->setDownloadFileType(kind);
        auto t = std::make_shared<DownTask>();
        t->setSongInfo(s);
        t->downItemFileType = kind;
        t->setSavePath(MXCommonTools::targetFileDir() + u'/' + QString::fromLatin1(name) + QStringLiteral(".mp3"));
        t->downProgress = 1.0;
        mgr()->onNotifyBufferedWhenListen(t);
    };
    const auto listed = [] {
        QStringList names;
        for (const DownTaskPtr& t : mgr()->finishDownTask())
            names << t->songInfo()->fileName();
        return names.join(u' ');
    };
    const struct {
        QStringList hashes;
        const char* left; // newest first
    } cases[] = {
        {{}, "d c b2 b1 a"},
        {{QStringLiteral("BB")}, "d c b1 a"},
        {{QStringLiteral("bb"), QStringLiteral("bb"), QStringLiteral("bb")}, "d c a"},
        {{QStringLiteral("dd"), QStringLiteral("zz"), QString(), QStringLiteral("aa")}, "c b2 b1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hashes.join(u' ').toStdString());
        finish("a", "aa", SongInfo::KindMp3);
        finish("b1", "bb", SongInfo::KindMp3);
        finish("b2", "bb", SongInfo::KindM4a);
        finish("c", "cc", SongInfo::KindMp3);
        finish("d", "DD", SongInfo::KindMp3);
        ASSERT_EQ(listed(), QStringLiteral("d c b2 b1 a"));

        mgr()->deleteFinishDownTasksByHashes(c.hashes);
        EXPECT_EQ(listed(), QString::fromLatin1(c.left));
        DownloadMgr::resetInstance();
        ASSERT_TRUE(mgr()->allDownTaskFromDB());
        EXPECT_EQ(listed(), QString::fromLatin1(c.left)) << "the rows as the list";
        mgr()->deleteAllFinishDownTask();
        EXPECT_EQ(storedKinds(QStringLiteral("bb")), QStringLiteral("[][]"));
    }

    finish("c", "cc", SongInfo::KindMp3);
    finish("d", "DD", SongInfo::KindMp3);
    const auto db = DataPersistenceFactory::dataPersistence();
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TRIGGER keep_c BEFORE DELETE ON DownTaskCopy "
                                                 "WHEN old.FileHash = 'cc' BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    mgr()->deleteFinishDownTasksByHashes({QStringLiteral("cc"), QStringLiteral("dd")});
    EXPECT_EQ(storedKinds(QStringLiteral("cc")), QStringLiteral("[][2]"));
    EXPECT_EQ(storedKinds(QStringLiteral("DD")), QStringLiteral("[][]")) << "the rows of the others went";
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("DROP TRIGGER keep_c")));
}

// The monitor's report of a failed download carries the last failure of the manager there is at
// the time, while managers come and go. A report reads the failure under the monitor's lock and
// asks for the manager, which takes the manager's lock; making a manager never takes the
// monitor's lock under its own, so the two are never held in opposite orders.
TEST_F(DownloadTest, AFailedDownloadReportCarriesTheCurrentManagersLastFailure)
{
    const auto monitor = RealtimeMonitor::realtimeMonitor();
    mgr()->segments().onDownloadFailed(QStringLiteral("http://127.0.0.1:9/gone.mp3"), 5, 0, 65535);
    EXPECT_TRUE(monitor->eventUrl(18, 0, 1).endsWith(QStringLiteral("&Fs=5&SerIp=0")));
    DownloadMgr::resetInstance();
    EXPECT_TRUE(monitor->eventUrl(18, 0, 1).endsWith(QStringLiteral("&Fs=0&SerIp=0")));
    ASSERT_TRUE(mgr());
    EXPECT_TRUE(monitor->eventUrl(18, 0, 1).endsWith(QStringLiteral("&Fs=0&SerIp=0")));
    RealtimeMonitor::resetInstance();
}
