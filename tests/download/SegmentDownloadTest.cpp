#include "BridgeRig.h"
#include "DownloadFixture.h"

#include "download/DownSegment.h"
#include "download/SegmentDownloader.h"

// A stored task for segment download, as rows stored so come back at start-up.
class SegmentDownloadTest : public DownloadTest {
protected:
    void TearDown() override
    {
        DownloadTest::TearDown();
        MVProxyServer::unbind();
        P2PMgr::shutdown();
        P2PMgr::setClient(nullptr);
    }

    // A song of another kind than the standard mp3 comes with the digest of its own file (none for
    // an m4a) beside the standard file hash.
    DownTaskPtr storedSegmentTask(const QString& name, const QString& url, qint64 size, const QString& hash,
                                  int kind = SongInfo::KindMp3, const QString& superHash = QString())
    {
        auto task = std::make_shared<DownTask>();
        const SongInfoPtr s = song(name, url, size, hash);
        s->setDownloadFileType(kind);
        s->setSuperMp3Hash(superHash);
        s->setSuperMp3Size(superHash.isEmpty() ? 0 : quint32(size));
        task->setSongInfo(s);
        task->setSavePath(MXCommonTools::targetFilePath(name + QStringLiteral(".mp3")));
        task->setTempPath(MXCommonTools::tempFilePath(name + QStringLiteral(".mp3")));
        task->downMode = DownTask::kSegmentMode;
        task->downProgress = 0.0001; // a stored row that has begun
        EXPECT_TRUE(DownTaskStore::addTaskToDB(task.get()));
        EXPECT_TRUE(mgr()->allDownTaskFromDB());
        const auto tasks = mgr()->allDownTask();
        return tasks.isEmpty() ? nullptr : tasks.first();
    }

    // A stored task of the rig's song, its address fresh, started through the engine.
    DownTaskPtr startedSegmentTask(const BridgeRig& rig, const QString& name)
    {
        EXPECT_TRUE(P2PMgr::p2pMgr()); // the engine starts with the demo network's server list
        const DownTaskPtr task = storedSegmentTask(name, rig.url, rig.file.size(), rig.hashText);
        if (!task)
            return nullptr;
        task->songInfo()->setSongURLCheckTime(QDateTime::currentDateTime());
        mgr()->startOrPauseDownTask(task);
        return task;
    }

    // The temporary file of a song as an earlier run left it: at full size, holding the file's
    // first bytes up to written, with its stored resume point. Its path, or none when not made.
    static QString leftByAnEarlierRun(const QString& name, const QByteArray& file, qsizetype written, qint32 resumeAt)
    {
        const QString temp = MXCommonTools::tempFilePath(name + QStringLiteral(".mp3"));
        QDir().mkpath(QFileInfo(temp).path());
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(file.size()) || f.write(file.left(written)) != written)
            return QString();
        DownTaskStore::checkSegmentTable();
        DownSegment stored;
        stored.filePath = temp;
        stored.startIndex = resumeAt;
        stored.segmentLength = DownSegment::kSize;
        return DownTaskStore::addSegmentToDB(stored) ? temp : QString();
    }
};

TEST_F(SegmentDownloadTest, ASongFetchedThroughTheEngineMatchesTheOrigin)
{
    BridgeRig rig(700 * 1024 + 123, Behaviour::Serve);
    const DownTaskPtr task = startedSegmentTask(rig, QStringLiteral("Peer"));
    ASSERT_TRUE(task);
    ASSERT_TRUE(waitAllFinished(60000));
    EXPECT_TRUE(fileAt(task->savePath()) == rig.file);
    EXPECT_EQ(notices.count(DownloadNotice::Finished), 1);
    DownSegment row;
    EXPECT_FALSE(DownTaskStore::segmentFromDB(task->tempPath(), &row)) << "the resume row goes with the last byte";
    EXPECT_FALSE(QFile::exists(task->tempPath())) << "the temporary copy goes with the last byte";
    EXPECT_EQ(songFolder(), QStringList{"Peer.mp3"});
}

// Peers whose bytes are wrong spoil the file, and nothing says which blocks were theirs: after
// the file fails its digest once, the song comes from its origin alone, whole and right, instead
// of meeting the same peers attempt after attempt.
TEST_F(SegmentDownloadTest, AFileSpoiltByPeersIsFetchedOnceMoreFromTheOriginAlone)
{
    BridgeRig rig(700 * 1024 + 123, Behaviour::Corrupt);
    const DownTaskPtr task = startedSegmentTask(rig, QStringLiteral("Spoilt"));
    ASSERT_TRUE(task);
    ASSERT_TRUE(waitAllFinished(60000));
    EXPECT_TRUE(fileAt(task->savePath()) == rig.file);
    EXPECT_EQ(notices.count(DownloadNotice::Finished), 1);
    EXPECT_EQ(notices.count(DownloadNotice::Failed), 0);
    EXPECT_LE(notices.count(DownloadNotice::Started), 2) << "one attempt through the peers, one from the origin";
    EXPECT_GT(rig.p2p.blocksServed(0) + rig.p2p.blocksServed(1), 0) << "the peers had their say first";
    DownSegment row;
    EXPECT_FALSE(DownTaskStore::segmentFromDB(task->tempPath(), &row));
    EXPECT_FALSE(QFile::exists(task->tempPath()));
    EXPECT_EQ(songFolder(), QStringList{"Spoilt.mp3"});
}

// A power cut can keep a stored resume point while the bytes before it never reached the disk:
// the preallocated file holds zeros there. The download goes on from the point, finds the file
// is not the song, and fetches it again from its first byte instead of finishing it.
TEST_F(SegmentDownloadTest, AResumePointAheadOfTheBytesOnDiskNeverFinishesAWrongFile)
{
    BridgeRig rig(700 * 1024 + 123, Behaviour::Serve);
    ASSERT_TRUE(P2PMgr::p2pMgr());
    const QString name = QStringLiteral("Torn");
    const QString temp = leftByAnEarlierRun(name, rig.file, 0, 4 * DownSegment::kSize);
    ASSERT_FALSE(temp.isEmpty());
    const DownTaskPtr task = storedSegmentTask(name, rig.url, rig.file.size(), rig.hashText);
    ASSERT_TRUE(task);
    task->downDataLen = 0;
    task->songInfo()->setSongURLCheckTime(QDateTime::currentDateTime());
    mgr()->startOrPauseDownTask(task);
    ASSERT_TRUE(waitAllFinished(60000));
    EXPECT_TRUE(fileAt(task->savePath()) == rig.file) << "the placed song is the origin's, byte for byte";
    EXPECT_EQ(notices.count(DownloadNotice::Finished), 1);
    EXPECT_EQ(notices.count(DownloadNotice::Failed), 0);
    DownSegment row;
    EXPECT_FALSE(DownTaskStore::segmentFromDB(temp, &row));
    EXPECT_EQ(songFolder(), QStringList{"Torn.mp3"});
}

// Each time the window's first segment completes, the stored resume point moves to its end, and
// only once the bytes before it are in the file. The origin serves one segment more each time the
// point has moved: segments are fetched on parallel connections, and one that completed before
// the window's first would leave the window without moving the point.
TEST_F(SegmentDownloadTest, TheResumePointFollowsEachCompletedFirstSegment)
{
    BridgeRig rig(700 * 1024 + 123, Behaviour::Dead);
    rig.servedUpTo = DownSegment::kSize;
    ASSERT_TRUE(P2PMgr::p2pMgr());
    const DownTaskPtr task = storedSegmentTask(QStringLiteral("Steps"), rig.url, rig.file.size(), rig.hashText);
    ASSERT_TRUE(task);
    task->songInfo()->setSongURLCheckTime(QDateTime::currentDateTime());
    mgr()->startOrPauseDownTask(task);
    DownSegment row;
    for (const qint32 point : {DownSegment::kSize, 2 * DownSegment::kSize}) {
        SCOPED_TRACE(point);
        const bool moved = processEventsUntil(
            [&] { return DownTaskStore::segmentFromDB(task->tempPath(), &row) && row.startIndex == point; });
        ASSERT_TRUE(moved) << "stored resume point: " << row.startIndex;
        EXPECT_TRUE(fileAt(task->tempPath()).left(point) == rig.file.left(point))
            << "the bytes before the stored point are in the file";
        rig.servedUpTo = point + DownSegment::kSize;
    }

    rig.servedUpTo = -1;
    ASSERT_TRUE(waitAllFinished(60000));
    EXPECT_TRUE(fileAt(task->savePath()) == rig.file);
    EXPECT_FALSE(DownTaskStore::segmentFromDB(task->tempPath(), &row));
}

// The placed file is checked against the digest of its own kind: an m4a has none to check, a
// high-quality mp3 has its own. Neither is the standard mp3's.
TEST_F(SegmentDownloadTest, AFileOfAnotherKindIsCheckedByTheDigestOfItsKind)
{
    struct Case {
        const char* name;
        int kind;
        bool ownDigest;
    };
    const Case cases[] = {{"Aac", SongInfo::KindM4a, false}, {"High", SongInfo::KindSuperMp3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeRig rig(300 * 1024 + 7, Behaviour::Dead);
        ASSERT_TRUE(P2PMgr::p2pMgr());
        const QString mp3Hash = md5Of(QByteArray("the standard mp3 of the song"));
        const DownTaskPtr task = storedSegmentTask(QString::fromLatin1(c.name), rig.url, rig.file.size(), mp3Hash,
                                                   c.kind, c.ownDigest ? rig.hashText : QString());
        ASSERT_TRUE(task);
        task->songInfo()->setSongURLCheckTime(QDateTime::currentDateTime());
        notices.reasons.clear();
        mgr()->startOrPauseDownTask(task);
        ASSERT_TRUE(waitAllFinished(60000)) << "attempts: " << task->attenptTimesWhenFail.load();
        EXPECT_TRUE(fileAt(task->savePath()) == rig.file);
        EXPECT_EQ(notices.count(DownloadNotice::Finished), 1);
        EXPECT_EQ(task->attenptTimesWhenFail.load(), 0) << "finished at the first attempt";
        DownloadMgr::resetInstance();
        MVProxyServer::unbind();
        P2PMgr::shutdown();
    }
}

// A count of bytes from an earlier attempt that runs past the stored resume point (segments that
// had come out of order, or a progress stored at a pause) does not make the file whole before
// its last bytes: the count starts again at the point the window starts from. An m4a has no
// digest that would catch a file ended early.
TEST_F(SegmentDownloadTest, ACountAheadOfTheResumePointNeverEndsTheFileEarly)
{
    BridgeRig rig(300 * 1024 + 7, Behaviour::Dead);
    ASSERT_TRUE(P2PMgr::p2pMgr());
    const QString name = QStringLiteral("Ahead");
    ASSERT_FALSE(leftByAnEarlierRun(name, rig.file, 2 * DownSegment::kSize, 2 * DownSegment::kSize).isEmpty());
    const DownTaskPtr task = storedSegmentTask(name, rig.url, rig.file.size(),
                                               md5Of(QByteArray("the standard mp3 of the song")), SongInfo::KindM4a);
    ASSERT_TRUE(task);
    task->downDataLen = qint32(rig.file.size() * 9 / 10);
    task->songInfo()->setSongURLCheckTime(QDateTime::currentDateTime());
    mgr()->startOrPauseDownTask(task);
    ASSERT_TRUE(waitAllFinished(60000));
    EXPECT_TRUE(fileAt(task->savePath()) == rig.file) << "the placed song is whole";
    EXPECT_EQ(notices.count(DownloadNotice::Finished), 1);
}

TEST_F(SegmentDownloadTest, TheWindowRequestsSixSegmentsFromTheStoredResumePoint)
{
    BridgeRig rig(300000, Behaviour::Dead);
    rig.server.stop(); // nothing answers: the window stays as requested
    ASSERT_TRUE(P2PMgr::p2pMgr());
    struct Case {
        qint32 resume;
        QList<QPair<int, int>> window;
        qint32 received;
    };
    const Case cases[] = {
        {-1, {{0, 65535}, {65536, 131071}, {131072, 196607}, {196608, 262143}, {262144, 299999}}, 0},
        {131072, {{131072, 196607}, {196608, 262143}, {262144, 299999}}, 131072},
        {400000, {{0, 65535}, {65536, 131071}, {131072, 196607}, {196608, 262143}, {262144, 299999}}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resume);
        const QString name = QStringLiteral("Window%1").arg(n++);
        if (c.resume >= 0) {
            DownSegment stored;
            stored.filePath = MXCommonTools::tempFilePath(name + QStringLiteral(".mp3"));
            stored.startIndex = c.resume;
            stored.segmentLength = DownSegment::kSize;
            ASSERT_TRUE(DownTaskStore::addSegmentToDB(stored));
        }
        const DownTaskPtr task = storedSegmentTask(name, rig.url, 300000, rig.hashText);
        ASSERT_TRUE(task);
        task->downDataLen = 0;
        task->songInfo()->setSongURLCheckTime(QDateTime::currentDateTime());
        mgr()->startOrPauseDownTask(task);
        ASSERT_TRUE(processEventsUntil([this] { return notices.count(DownloadNotice::Started) > 0; }));
        EXPECT_EQ(mgr()->segments().windowRanges(), c.window);
        EXPECT_EQ(task->downDataLen, c.received);
        EXPECT_EQ(QFileInfo(task->tempPath()).size(), 300000) << "the temporary file is made at full size";
        DownSegment row;
        EXPECT_TRUE(DownTaskStore::segmentFromDB(task->tempPath(), &row));
        notices.reasons.clear();
        mgr()->deleteDownTask(task);
        EXPECT_FALSE(QFile::exists(task->tempPath())) << "a deleted task leaves no temporary copy";
        EXPECT_FALSE(DownTaskStore::segmentFromDB(task->tempPath(), &row));
    }
}

// At start the temporary files that no listed task owns go with their resume rows; a listed
// task's file and a video's cache stay.
TEST_F(SegmentDownloadTest, AnOrphanTemporaryFileIsSweptAtStart)
{
    const auto put = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'x'));
    };
    const QString orphan = MXCommonTools::tempFilePath(QStringLiteral("Gone.mp3"));
    const QString owned = MXCommonTools::tempFilePath(QStringLiteral("Kept.mp3"));
    const QString video = MXCommonTools::tempMVPath(QStringLiteral("video"));
    for (const QString& path : {orphan, owned, video})
        put(path);
    DownTaskStore::checkSegmentTable();
    DownSegment stored;
    stored.filePath = orphan;
    stored.segmentLength = DownSegment::kSize;
    ASSERT_TRUE(DownTaskStore::addSegmentToDB(stored));
    ASSERT_TRUE(storedSegmentTask(QStringLiteral("Kept"), QStringLiteral("http://127.0.0.1:9/k.mp3"), 1000, QString()));
    EXPECT_FALSE(QFile::exists(orphan));
    DownSegment row;
    EXPECT_FALSE(DownTaskStore::segmentFromDB(orphan, &row));
    EXPECT_TRUE(QFile::exists(owned));
    EXPECT_TRUE(QFile::exists(video));
}

TEST(DownSegmentTest, BytesLandAtTheirPlaceAndNeverPastTheSegment)
{
    DownSegment seg;
    seg.startIndex = 1000;
    seg.segmentLength = 100;
    const QByteArray data(300, 'x');
    EXPECT_EQ(seg.put(1050, data.constData(), 300), 50);
    EXPECT_EQ(seg.put(999, data.constData(), 10), 0);
    EXPECT_EQ(seg.put(1100, data.constData(), 10), 0);
    EXPECT_EQ(seg.buffer().size(), DownSegment::kSize);
    EXPECT_EQ(seg.buffer().mid(50, 50), QByteArray(50, 'x'));
    EXPECT_EQ(seg.buffer().at(49), '\0');
}

// Pause all while the tracker holds back a segment task's address: when it answers, the task
// stays paused and the engine is not given the file.
TEST_F(SegmentDownloadTest, PauseAllWhileTheAddressIsLookedUpKeepsTheEngineIdle)
{
    BridgeRig rig(300 * 1024, Behaviour::Serve);
    ASSERT_TRUE(P2PMgr::p2pMgr());
    FakeService tracking;
    HeldTracker tracker(
        tracking,
        QStringLiteral(R"({"status":1,"url":"%1","fileSize":%2})").arg(rig.url).arg(rig.file.size()).toUtf8());
    const DownTaskPtr task = storedSegmentTask(QStringLiteral("Held"), QString(), rig.file.size(), rig.hashText);
    ASSERT_TRUE(task);
    task->songInfo()->setSongURLCheckTime(QDateTime());
    mgr()->startOrPauseDownTask(task);
    ASSERT_TRUE(processEventsUntil([&] { return tracker.lookups() > 0; }));
    mgr()->pauseAllDownTask();
    tracker.answer();
    ASSERT_TRUE(
        processEventsUntil([&] { return mgr()->requestCount() == 0 || task->downStatus == DownTask::Running; }));
    EXPECT_EQ(task->downStatus, DownTask::Paused);
    EXPECT_EQ(mgr()->requestCount(), 0) << "the segment slot stays empty";
}
