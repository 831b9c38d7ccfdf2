#include "DownloadFixture.h"

#include "library/ManageAllMusic.h"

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
