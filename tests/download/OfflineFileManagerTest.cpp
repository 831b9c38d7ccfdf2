/*
 * These tests drive the table of songs whose files are already on the device and the tasks that
 * wait on those files. A task handed to saveTask joins the item kept under its song's name. When
 * that item gains, changes or loses its path, the change is pushed into its tasks, which move
 * between Waiting and Held. The first tests check the file search and a single item directly. The
 * later ones go through the shared manager, folder rescans, the library table and finally the
 * download manager with a local fake service. The fixture's home folder, the library database and
 * both managers are state shared within a test.
 */
#include "DownloadFixture.h"

#include "download/OfflineFileManager.h"
#include "library/ManageAllMusic.h"
#include "library/ResultSet.h"
#include "platform/AppHome.h"

#include <functional>

namespace {

QString documents(const QString& relative) { return platform::AppHome::documentsPath() + QLatin1Char('/') + relative; }

// Missing parent folders are made first, since open would fail without them. The ASSERT returns
// from this helper alone, so after a failed open the calling test still runs on.
void put(const QString& path, const QByteArray& bytes = "song")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each call makes a separate task, so two calls for one song name give two sharers of the same
// file.
DownTaskPtr taskOf(const SongInfoPtr& song)
{
    auto t = std::make_shared<DownTask>();
    t->setSongInfo(song);
    return t;
}

bool addOfflineRow(const QString& name, const QString& path)
{
    ManageAllMusic::NewRow row;
    row.musicName = name;
    row.musicPath = path;
    row.musicAttribution = ManageAllMusic::OriginOffline;
    return ManageAllMusic::createWithMusicName(row);
}

int offlineRows(const QString& name)
{
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE musicname = ? AND musicattribution = 3")
            .arg(ManageAllMusic::allmusicTableName()),
        {name});
    // A failed query gives -1, so it can't pass for the count of 0 that the tests expect after a
    // deletion.
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("N")) : -1;
}

} // namespace

class OfflineFileManagerTest : public DownloadTest {
protected:
    // The manager is reset before the base teardown, so the items of one test are gone when the
    // next one asks for the default manager.
    void TearDown() override
    {
        OfflineFileManager::resetInstance();
        DownloadTest::TearDown();
    }
    static std::shared_ptr<OfflineFileManager> offline() { return OfflineFileManager::defaultManager(); }
    static SongInfoPtr localSong(const QString& name, int kind)
    {
        // The address differs from what the fake service hands out, so a song made here shares
        // nothing by URL with one that is really downloaded.
        auto s = onlineSong(name, QStringLiteral("http://127.0.0.1:9/%1").arg(name), 4);
        s->setDownloadFileType(kind);
        return s;
    }
    FakeService service;
};

// The download folder is searched before the shared-songs folder and the offline list, each for
// the song's kind and the better ones; a name that would leave its folder finds nothing.
TEST_F(OfflineFileManagerTest, AFileIsLookedForByFolderThenByKindUpward)
{
    struct Case {
        const char* what;
        QString fileName;
        // The rows use 1 for m4a, 2 for mp3 and 3 for high quality, with 0 treated as 1. A file of
        // a higher kind satisfies a request for a lower one, but not the reverse.
        int kind;
        QStringList present; // under Documents
        QString found;       // under Documents, empty for none
    };
    // In the first row the folder outranks the exact kind: A_HQ.mp3 in mxmusic beats A.m4a in
    // ShareSongs although m4a was asked. In the last row E.mp3 does exist under Documents, where
    // mxmusic/../E.mp3 would lead, so a bare existence check would wrongly find it. Files stay on
    // disk between rows, hence a different letter for each.
    const Case cases[] = {
        {"m4a asked, HQ in the download folder wins over the shared folder", "A", 1,
         {"mxmusic/A_HQ.mp3", "ShareSongs/A.m4a"}, "mxmusic/A_HQ.mp3"},
        {"no kind counts as m4a", "B", 0, {"mxofflinemusic/B.m4a"}, "mxofflinemusic/B.m4a"},
        {"mp3 asked, an m4a is not enough", "C", 2, {"mxmusic/C.m4a"}, ""},
        {"HQ asked, only HQ counts", "D", 3, {"mxmusic/D.mp3", "mxofflinemusic/D_HQ.mp3"}, "mxofflinemusic/D_HQ.mp3"},
        {"a name leaving the folder", "../E", 2, {"E.mp3"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& p : c.present)
            put(documents(p));
        const auto s = localSong(c.fileName, c.kind);
        // The URL is kept beforehand because the check also rewrites the song: a hit sets songURL
        // to the file's path and storeType to 2, while a miss must leave both alone.
        const QString before = s->songURL();
        EXPECT_EQ(OfflineFileManager::isAreadyOffline(s), !c.found.isEmpty());
        EXPECT_EQ(s->songURL(), c.found.isEmpty() ? before : documents(c.found));
        EXPECT_EQ(s->storeType(), c.found.isEmpty() ? 1 : 2);
    }
    const auto device = localSong(QStringLiteral("F"), 2);
    // No file is written for this song; the device-library address alone makes it count as
    // offline.
    device->setSongURL(QStringLiteral("ipod-library://item/item.mp3?id=7"));
    EXPECT_TRUE(OfflineFileManager::isAreadyOffline(device));
}

TEST_F(OfflineFileManagerTest, AnItemsTasksFollowItsFile)
{
    // The braces matter: with parentheses this line would declare a function taking a function,
    // not an item with a null path.
    OfflineFileItem item{QString()};
    const auto a = taskOf(localSong(QStringLiteral("G"), 2));
    const auto b = taskOf(localSong(QStringLiteral("G"), 2));
    // Running is set first so that the later check shows addTask putting the task back to Waiting
    // while the item has no file.
    a->downStatus = DownTask::Running;
    item.addTask(a);
    item.addTask(b);
    EXPECT_EQ(a->downStatus, DownTask::Waiting);
    EXPECT_EQ(item.getTaskCount(), 2);

    const QString path = documents(QStringLiteral("mxmusic/G.mp3"));
    item.setPath(path);
    for (const auto& t : {a, b}) {
        EXPECT_EQ(t->downStatus, DownTask::Held);
        EXPECT_EQ(t->savePath(), path);
        EXPECT_EQ(t->songInfo()->songURL(), path);
        EXPECT_EQ(t->songInfo()->storeType(), 2);
    }
    // A device-library address is not taken as an item's path, so the item and its tasks keep the
    // file they had.
    item.setPath(QStringLiteral("ipod-library://item/item.mp3?id=1"));
    EXPECT_EQ(item.getFilePath(), path);
    EXPECT_EQ(a->savePath(), path);

    // Gone, whether told with no path or an empty one: no task stays held at nothing.
    for (const QString& gone : {QString(), QStringLiteral("")}) {
        // The path is set again in each round, so the empty string is also tried on held tasks.
        // The isNull checks are stricter than isEmpty: an empty path has to be stored as a null
        // one.
        item.setPath(path);
        item.setPath(gone);
        for (const auto& t : {a, b}) {
            EXPECT_EQ(t->downStatus, DownTask::Waiting);
            EXPECT_TRUE(t->savePath().isNull());
            EXPECT_EQ(t->songInfo()->storeType(), 1);
        }
        EXPECT_TRUE(item.getFilePath().isNull());
    }

    // Here the path is known before the task comes, so addTask holds it at once. No G.mp3 is
    // written in this test, which means the item goes by its path and does not look at the disk.
    OfflineFileItem present{path};
    const auto c = taskOf(localSong(QStringLiteral("G"), 2));
    present.addTask(c);
    EXPECT_EQ(c->downStatus, DownTask::Held);
    EXPECT_EQ(c->savePath(), path);
    present.deleteTask(c);
    EXPECT_EQ(present.getTaskCount(), 0);
}

TEST_F(OfflineFileManagerTest, NamesNotHeldAreAnsweredAsNotHeld)
{
    EXPECT_TRUE(offline()->isLocalTaskHasOffline(QStringLiteral("H")).isNull());
    EXPECT_EQ(offline()->modifySong(QStringLiteral("H"), documents(QStringLiteral("mxmusic/H.mp3"))),
              OfflineFileManager::NotHeld);
    const auto t = taskOf(localSong(QStringLiteral("H"), 2));
    // Finish and delete notices for a name without an item must be harmless and leave the task's
    // status as it was.
    offline()->localTaskDidFinish(t);
    offline()->localTaskDidDelete(t);
    offline()->deleteTask(t, true);
    EXPECT_EQ(t->downStatus, DownTask::Waiting);

    // A device-library song is held as it is, with no item made for it.
    t->songInfo()->setSongURL(QStringLiteral("ipod-library://item/item.mp3?id=2"));
    offline()->saveTask(t);
    EXPECT_EQ(t->downStatus, DownTask::Held);
    EXPECT_EQ(offline()->modifySong(QStringLiteral("H"), documents(QStringLiteral("mxmusic/H.mp3"))),
              OfflineFileManager::NotHeld);
}

// A file moved into the shared-songs folder is let go when a rescan no longer lists it; one moved
// out again is not touched by rescans; a listed file is taken up by an item that has none.
TEST_F(OfflineFileManagerTest, MovesAndSharedFolderRescansMoveTheTasks)
{
    const QString offlinePath = documents(QStringLiteral("mxofflinemusic/I.mp3"));
    const QString sharedPath = documents(QStringLiteral("ShareSongs/I.mp3"));
    const QString songPath = documents(QStringLiteral("mxmusic/I.mp3"));
    // The file has to be there before saveTask, which searches the folders and holds the task on a
    // hit.
    put(offlinePath);
    const auto t = taskOf(localSong(QStringLiteral("I"), 2));
    offline()->saveTask(t);
    EXPECT_EQ(t->downStatus, DownTask::Held);
    EXPECT_EQ(offline()->isLocalTaskHasOffline(QStringLiteral("I")), offlinePath);

    auto record = std::make_shared<MusicInfo>();
    record->setFileName(QStringLiteral("I"));
    // The key is the file's path, while the record's file name is what ties it to the item of that
    // name.
    const QMap<QString, MusicInfoPtr> listed{{sharedPath, record}};

    // Only the recorded path changes; nothing is written to ShareSongs in this test. The rescans
    // below are therefore judged by the list they are given, not by the disk.
    EXPECT_EQ(offline()->modifySong(QStringLiteral("I"), sharedPath), OfflineFileManager::Modified);
    EXPECT_EQ(t->savePath(), sharedPath);
    offline()->shareSongsDirChanged(listed);
    EXPECT_EQ(t->savePath(), sharedPath);
    offline()->shareSongsDirChanged({});
    EXPECT_TRUE(offline()->isLocalTaskHasOffline(QStringLiteral("I")).isNull());
    EXPECT_EQ(t->downStatus, DownTask::Waiting);

    // The item outlived the loss of its file, so the next listing can give it a path and hold the
    // same task again.
    offline()->shareSongsDirChanged(listed);
    EXPECT_EQ(offline()->isLocalTaskHasOffline(QStringLiteral("I")), sharedPath);
    EXPECT_EQ(t->downStatus, DownTask::Held);

    // The item goes in and out again through modifySong, so the empty rescan that follows would
    // drop it if the earlier stay in the shared folder were still remembered.
    offline()->modifySong(QStringLiteral("I"), sharedPath);
    offline()->modifySong(QStringLiteral("I"), songPath);
    offline()->shareSongsDirChanged({});
    EXPECT_EQ(offline()->isLocalTaskHasOffline(QStringLiteral("I")), songPath);
    EXPECT_EQ(t->savePath(), songPath);
}

TEST_F(OfflineFileManagerTest, TheLastTaskGoingTakesTheOfflineCopyWithIt)
{
    const QString path = documents(QStringLiteral("mxofflinemusic/J.mp3"));
    put(path);
    ASSERT_TRUE(addOfflineRow(QStringLiteral("J"), path));
    const auto a = taskOf(localSong(QStringLiteral("J"), 2));
    const auto b = taskOf(localSong(QStringLiteral("J"), 2));
    offline()->saveTask(a);
    offline()->saveTask(b);

    // Deletion is asked for, but the other task still uses the file, so it stays.
    offline()->deleteTask(a, true);
    EXPECT_TRUE(QFile::exists(path));
    offline()->deleteTask(b, false);
    EXPECT_TRUE(QFile::exists(path)) << "kept when not asked to delete";
    // The file left on disk lets saveTask hold the task afresh. This time the last task goes with
    // deletion asked, and both the file and its library row must disappear.
    offline()->saveTask(b);
    offline()->deleteTask(b, true);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(offlineRows(QStringLiteral("J")), 0);
    EXPECT_EQ(offline()->modifySong(QStringLiteral("J"), path), OfflineFileManager::NotHeld);
}

// The download manager tells the table about finished and deleted downloads, so tasks that share
// the song's file follow it.
// Deleting one finished download or all of them releases the offline item alike.
TEST_F(OfflineFileManagerTest, AFinishedDownloadIsSharedAndItsDeletionReleasesIt)
{
    const QByteArray body = songBytes(120000);
    service.serveFile(QStringLiteral("/songs/k.mp3"), body);
    // Both ways of removal run through the same steps, and each needs a finished download to be
    // present; the wait in the loop ensures that before first() is called.
    const struct {
        const char* road;
        std::function<void()> remove;
    } roads[] = {
        {"one", [] { mgr()->deleteFinsihDownTask(mgr()->finishDownTask().first()); }},
        {"all", [] { mgr()->deleteAllFinishDownTask(); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        // This task is saved while no K file exists, so it starts as Waiting. That holds in the
        // second round only because the first one clears its file away at the end.
        const auto waiting = taskOf(localSong(QStringLiteral("K"), 2));
        offline()->saveTask(waiting);
        ASSERT_EQ(waiting->downStatus, DownTask::Waiting);

        mgr()->addBatchDownTask({song("K", service.url("/songs/k.mp3"), body)});
        ASSERT_TRUE(waitAllFinished());
        const QString path = MXCommonTools::targetFilePath(QStringLiteral("K.mp3"));
        EXPECT_EQ(waiting->downStatus, DownTask::Held);
        EXPECT_EQ(waiting->savePath(), path);
        EXPECT_EQ(fileAt(path), body);

        road.remove();
        EXPECT_EQ(mgr()->finishTaskCount(), 0);
        EXPECT_EQ(waiting->downStatus, DownTask::Waiting);
        EXPECT_TRUE(waiting->savePath().isNull());
        // The song file is the caller's to delete, as the download manager screen does.
        QFile::remove(path);
        // The library row goes as well, so the second round starts from the same state as the
        // first.
        ManageAllMusic::deleteMusicByPath(path);
    }
}

// A song whose file the table holds is not fetched: the file moves into the song folder as a
// finished download, unless it is of a poorer kind than the one asked.
TEST_F(OfflineFileManagerTest, AHeldFileIsTakenIntoTheSongFolderInsteadOfFetched)
{
    const QByteArray body = songBytes(50000, 3);
    const QString offlinePath = MXCommonTools::offlineFilePath(QStringLiteral("L.mp3"));
    put(offlinePath, body);
    ASSERT_TRUE(addOfflineRow(QStringLiteral("L"), offlinePath));
    // This task makes the table hold the file before the download is asked for, and later shows
    // that sharers follow the file to its new folder.
    const auto sharer = taskOf(localSong(QStringLiteral("L"), 2));
    offline()->saveTask(sharer);

    const auto s = song("L", service.url("/songs/l.mp3"), body);
    mgr()->addBatchDownTask({s});
    const QString target = MXCommonTools::targetFilePath(QStringLiteral("L.mp3"));
    EXPECT_EQ(service.requestCount(QStringLiteral("/songs/l.mp3")), 0);
    // The finished download is not counted here; it appears in finishDownTask below.
    EXPECT_EQ(mgr()->allTaskCount(), 0);
    EXPECT_EQ(fileAt(target), body);
    EXPECT_FALSE(QFile::exists(offlinePath));
    EXPECT_EQ(sharer->savePath(), target);
    const auto finished = mgr()->finishDownTask();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first()->downProgress, 1.0);
    EXPECT_EQ(s->songURL(), target);
    EXPECT_TRUE(ManageAllMusic::isLocalMusicExistByHash(s->strFileHash(), target));
    EXPECT_EQ(offlineRows(QStringLiteral("L")), 0);

    // A fresh manager has to read the finished download back from the database, which shows it was
    // stored and not merely kept in memory.
    DownloadMgr::resetInstance();
    ASSERT_TRUE(mgr()->allDownTaskFromDB());
    EXPECT_EQ(mgr()->finishDownTask().size(), 1);

    // An mp3 does not stand in for the high-quality file.
    const QString mp3 = MXCommonTools::offlineFilePath(QStringLiteral("M.mp3"));
    put(mp3);
    offline()->saveTask(taskOf(localSong(QStringLiteral("M"), 2)));
    const auto hq = song("M", service.url("/songs/m.mp3"), 10);
    hq->setDownloadFileType(SongInfo::KindSuperMp3);
    hq->setSuperMp3Hash(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    mgr()->setIsWaitingCache(true); // queue it without starting it
    mgr()->addBatchDownTask({hq});
    // The mp3 is neither moved nor used up, and the high-quality song stays queued as an ordinary
    // download.
    EXPECT_TRUE(QFile::exists(mp3));
    EXPECT_EQ(mgr()->allTaskCount(), 1);
}
