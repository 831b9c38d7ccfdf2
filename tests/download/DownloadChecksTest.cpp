/*
 * Tests the download manager's checks for existing files, queue calls made from another thread,
 * lookup of a running request, deletion of finished tasks and the failure box. The fixture gives
 * each test a fresh home, database and notice log; tests clear the log before a step so that the
 * comparison covers that step's notices alone. Queued tasks are held back by the waiting-for-cache
 * flag, while the running request is held by a fake service until the test releases it. Stored
 * progress is read back by SQL, so the rows are checked apart from the manager's own lists.
 */
#include "DownloadFixture.h"

#include "download/DownTaskStore.h"
#include "library/ResultSet.h"
#include "support/OffMain.h"
#include "ui/AlertView.h"
#include "ui/Window.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>


namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT_TRUE leaves this helper alone: the failure is recorded, but the calling test
    // carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Gives -99 when the query fails or no row has the hash. That stays distinct from 0 and from the
// -1.0 a test stores as progress. The table name is put into the text because SQL can bind values
// but not table names.
double storedProgress(const char* table, const QString& hash)
{
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT DownProgress FROM %1 WHERE FileHash = ?").arg(QLatin1String(table)), {hash});
    return rs && rs->next() ? rs->queryDoubleValue(QStringLiteral("DownProgress")) : -99;
}

QStringList namesOf(const QList<SongInfoPtr>& songs)
{
    QStringList names;
    for (const auto& s : songs)
        names << s->fileName();
    return names;
}

} // namespace

class DownloadChecksTest : public DownloadTest {
protected:
    // The hash is derived from the name, so two calls with the same name give separate songs that
    // share one hash.
    static SongInfoPtr offline(const QString& name) { return song(name, QStringLiteral("http://127.0.0.1:9/") + name, 1000); }
    static SongInfoPtr local(const QString& url, const QString& hash)
    {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(QStringLiteral("local"));
        s->setSongURL(url);
        s->setStrFileHash(hash);
        return s;
    }
};

// Which songs are already on the disk, and which can be fetched, judged by the files of both song
// folders: the current one and the one earlier versions used.
TEST_F(DownloadChecksTest, FilesOfBothSongFoldersCount)
{
    touch(MXCommonTools::targetFilePath(QStringLiteral("here.mp3")));
    touch(DownloadMgr::targetFilePathForPreVersion(QStringLiteral("old_HQ.mp3")));
    // A slash in a song name becomes "&" in its file name, so the song "a/b" is looked up as this
    // file.
    touch(MXCommonTools::targetFilePath(QStringLiteral("a&b.mp3")));
    QDir().mkpath(MXCommonTools::targetFileDir() + QStringLiteral("/folder.mp3"));
    EXPECT_EQ(DownloadMgr::targetFilePathForPreVersion(QStringLiteral("x.mp3")),
              platform::AppHome::cachesPath() + QStringLiteral("/mxmusic/x.mp3"));

    // In high quality the name "old" leads to old_HQ.mp3, present in the earlier folder. The plain
    // offline("old") below leads to old.mp3, which is in neither folder.
    auto hq = offline("old");
    hq->setDownloadFileType(SongInfo::KindSuperMp3);
    // A local address is matched by its last path part: "/elsewhere/here.mp3" counts as existing
    // because here.mp3 is in the song folder. A local path can be fetched only if the song has a
    // hash, whether or not the file exists; an online or empty address needs none.
    const struct {
        const char* name;
        SongInfoPtr song;
        bool downloaded, exists, canDownload;
    } cases[] = {
        {"in the song folder", offline("here"), true, false, true},
        {"in the earlier folder, high quality", hq, true, false, true},
        {"the other kind is not the file", offline("old"), false, false, true},
        {"a slash names the file a task would write", offline("a/b"), true, false, true},
        {"a folder is no song", offline("folder"), false, false, true},
        {"nowhere", offline("gone"), false, false, true},
        {"no song", nullptr, false, false, false},
        {"local file of the song folder", local(QStringLiteral("/elsewhere/here.mp3"), QString()), false, true, false},
        {"local file of the earlier folder", local(QStringLiteral("x/old_HQ.mp3"), QStringLiteral("h")), false, true, true},
        {"local file that is not there", local(QStringLiteral("/x/none.mp3"), QStringLiteral("h")), false, false, true},
        {"local address without a slash", local(QStringLiteral("here.mp3"), QString()), false, false, false},
        {"local address naming the folder's parent", local(QStringLiteral("/x/.."), QString()), false, false, false},
        {"online address", local(QStringLiteral("http://host/here.mp3"), QString()), false, false, true},
        {"no address", local(QString(), QString()), false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DownloadMgr::isFileAlreadyDownload(c.song), c.downloaded);
        EXPECT_EQ(DownloadMgr::isFileExist(c.song), c.exists);
        EXPECT_EQ(DownloadMgr::isCanBeDownFile(c.song), c.canDownload);
    }
    EXPECT_GT(DownloadMgr::freeDiskSpace(), 0);
}

TEST_F(DownloadChecksTest, QueueOperationsOnTheirOwnThreadAndTheLists)
{
    mgr()->setIsWaitingCache(true);
    // The count is read right after this, so the test relies on offMain returning once the add is
    // done.
    offMain([] { mgr()->addBatchDownTaskTreadProc({offline("one"), offline("two")}); });
    EXPECT_EQ(mgr()->allTaskCount(), 2);
    EXPECT_EQ(notices.reasons, (QList<int>{DownloadNotice::BatchSeveral, DownloadNotice::BatchEnded}));

    notices.reasons.clear();
    // Set again before each further add, so that the new task waits too instead of starting.
    mgr()->setIsWaitingCache(true);
    mgr()->addDownTaskTreadProc(offline("three"));
    EXPECT_EQ(mgr()->allTaskCount(), 3);
    EXPECT_EQ(notices.reasons, (QList<int>{DownloadNotice::Queued, DownloadNotice::SingleQueued}));
    EXPECT_EQ(mgr()->currentDowningTaskCount(), 3);
    // Resets the counter alone; the three tasks stay listed and are used below at indexes 0 to 2.
    mgr()->resetCurrentDowningTaskCount();
    EXPECT_EQ(mgr()->currentDowningTaskCount(), 0);

    // Progress of every unfinished task reaches both tables; one that has not begun writes nothing.
    const auto tasks = mgr()->allDownTask();
    tasks.at(0)->downProgress = 0.5;
    // A negative progress must arrive in the tables as it is, neither clamped to 0 nor skipped.
    tasks.at(1)->downProgress = -1.0;
    EXPECT_TRUE(mgr()->updateAllTaskProgressToDB());
    for (const char* table : {"DownTask", "DownTaskCopy"}) {
        SCOPED_TRACE(table);
        EXPECT_DOUBLE_EQ(storedProgress(table, tasks.at(0)->songInfo()->strFileHash()), 0.5);
        EXPECT_DOUBLE_EQ(storedProgress(table, tasks.at(1)->songInfo()->strFileHash()), -1.0);
        EXPECT_DOUBLE_EQ(storedProgress(table, tasks.at(2)->songInfo()->strFileHash()), 0);
    }
    EXPECT_FALSE(mgr()->isDownTaskEixstInDownQueue(tasks.at(0))) << "nothing downloads while waiting for the cache";
    EXPECT_FALSE(mgr()->isDownTaskEixstInDownQueue(nullptr));

    // A song is offered again unless a task holds it in high quality under its name.
    auto hq = offline("hq");
    // The queued task is high quality, so the plain song "hq" is left out of the result by name.
    // "one" is queued as a plain mp3 and is still offered, as is "new", which has no task.
    hq->setDownloadFileType(SongInfo::KindSuperMp3);
    hq->setSuperMp3Hash(QStringLiteral("HQ"));
    mgr()->setIsWaitingCache(true);
    mgr()->addBatchDownTask({hq});
    EXPECT_EQ(namesOf(mgr()->getAlreadyDownloadFinishMusics({offline("hq"), offline("one"), offline("new")})),
              (QStringList{"one", "new"}));
    EXPECT_TRUE(mgr()->getAlreadyDownloadFinishMusics({offline("hq")}).isEmpty());
}

TEST_F(DownloadChecksTest, ARunningRequestIsFoundAndAFinishedTaskGoesByIndex)
{
    FakeService service;
    const QByteArray body = songBytes(400000);
    // The answer waits until the test has seen the request under way, however slow the machine.
    auto seen = std::make_shared<std::atomic<bool>>(false);
    // The handler shares ownership of the flag because seen, declared after service, is destroyed
    // before it. The wait is bounded, so a flag that is never set cannot block the answer forever.
    service.route(QStringLiteral("GET"), QStringLiteral("/slow.mp3"), [body, seen](const FakeService::Request&) {
        for (int waited = 0; !seen->load() && waited < kPatientWaitMs; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        FakeService::Reply r;
        r.body = body;
        return r;
    });
    mgr()->addBatchDownTask({song(QStringLiteral("slow"), service.url(QStringLiteral("/slow.mp3")), body)});
    // value(0) gives a null task for an empty list, which the next line turns into a test failure.
    const DownTaskPtr task = mgr()->allDownTask().value(0);
    ASSERT_TRUE(task);
    // The result is kept and asserted only after the flag is set. Asserting first would leave the
    // test on failure with the handler still waiting out its limit.
    const bool underWay = processEventsUntil([&] { return mgr()->isDownTaskEixstInDownQueue(task); });
    seen->store(true);
    ASSERT_TRUE(underWay);
    ASSERT_TRUE(waitAllFinished());
    EXPECT_FALSE(mgr()->isDownTaskEixstInDownQueue(task));

    ASSERT_EQ(mgr()->finishTaskCount(), 1);
    // Cleared before the two calls with bad indexes, so the single FinishedDeleted expected at the
    // end also shows that they posted nothing. With one finished task, 0 is the sole valid index.
    notices.reasons.clear();
    mgr()->deleteFinishDownTaskByIndex(1);
    mgr()->deleteFinishDownTaskByIndex(-1);
    EXPECT_EQ(mgr()->finishTaskCount(), 1) << "an index outside the list deletes nothing";
    mgr()->deleteFinishDownTaskByIndex(0);
    EXPECT_EQ(mgr()->finishTaskCount(), 0);
    EXPECT_EQ(notices.reasons, QList<int>{DownloadNotice::FinishedDeleted});
    // Here -99 means the row is gone along with the list entry; the test's own pointer keeps the
    // task alive to supply the hash.
    EXPECT_EQ(storedProgress("DownTask", task->songInfo()->strFileHash()), -99);
}

// The failure box is shown on the main thread, from whichever thread reports the failure.
TEST_F(DownloadChecksTest, AFailureIsShownInAMessageBox)
{
    ui::Window window;
    window.makeKeyAndVisible();
    SongFileRequest::Outcome outcome;
    outcome.error = SongFileRequest::TimedOut;
    outcome.errorText = QStringLiteral("The request timed out");
    offMain([&] { DownloadMgr::showFailInfo(outcome); });
    // The test turns no event loop of its own after the call, so the box must already be in the
    // overlay when offMain returns.
    ASSERT_FALSE(window.overlayView()->subviews().isEmpty());
    auto* alert = qobject_cast<ui::AlertView*>(window.overlayView()->subviews().last());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("..."));
    EXPECT_EQ(alert->message(), QStringLiteral("The request timed out, errorCode: 2"));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("收到"));
}
