/*
 * Checks how download tasks and resume segments are kept in the database: rows are stored, loaded
 * by the manager into its unfinished and finished lists, updated, deleted and looked up. The
 * helpers read the tables with their own SQL instead of through DownTaskStore, so a check sees the
 * row itself and not the value still held by the task object. Loading goes through the fixture's
 * manager, and so has to come after the rows are stored.
 */
#include "DownloadFixture.h"

#include "download/DownSegment.h"
#include "library/ResultSet.h"
#include "platform/AppHome.h"

namespace {

// Every task gets a size of 4000000 bytes, from which the expected received counts follow. The
// temporary path is the save path plus ".tmp", and a test that wants a partly downloaded file must
// create it under exactly that name.
DownTaskPtr storedTask(const QString& name, const QString& hash, int kind, double progress, const QString& savePath)
{
    auto task = std::make_shared<DownTask>();
    auto s = std::make_shared<SongInfo>();
    s->setFileName(name);
    s->setStrFileHash(hash);
    s->setDownloadFileType(kind);
    s->setFileSize(4000000);
    s->setSongURL(QStringLiteral("http://127.0.0.1:1/") + name);
    task->setSongInfo(s);
    task->setSavePath(savePath);
    task->setTempPath(savePath + QStringLiteral(".tmp"));
    task->downProgress = progress;
    return task;
}

// Gives -99 when there is no such row or the query fails, which cannot be confused with -1.0, the
// stored progress of a failed task.
double progressOf(const QString& table, const QString& hash, int kind)
{
    // A table name cannot be a bound parameter, so it is put into the text; the hash and kind are
    // bound.
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT DownProgress FROM %1 WHERE FileHash = ? AND QualityType = ?").arg(table), {hash, kind});
    return rs && rs->next() ? rs->queryDoubleValue(QStringLiteral("DownProgress")) : -99;
}

// COUNT answers a row even for an empty table, so 0 means empty and -1 means that the query
// failed.
int rowCount(const QString& table)
{
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(QStringLiteral("SELECT COUNT(*) AS N FROM %1").arg(table));
    return rs && rs->next() ? rs->queryIntValue(QStringLiteral("N")) : -1;
}

} // namespace

class DownTaskStoreTest : public DownloadTest {};

TEST_F(DownTaskStoreTest, StoredRowsComeBackInTheirStateAndList)
{
    struct Case {
        const char* name;
        const char* hash;
        double progress;
        const char* savePath;
        int list; // 0 unfinished, 1 finished, -1 left out
        int status;
        int received;
        int kept = -1; // bytes of the temporary file the next request resumes from; -1: none
    };
    const QString dir = platform::AppHome::documentsPath();
    ASSERT_TRUE(QDir().mkpath(dir));
    // Without a temporary file the received bytes come from the progress: 0.5 of 4000000 is
    // 2000000. With one, its length wins: progress 0.25 would give 1000000, but the file's 3000001
    // is expected. A progress of -1.0 loads as Failed, even with 70000 bytes kept. The finished
    // task also has status Paused, so the list it is in tells it apart, and a row without a hash
    // is not loaded.
    const Case cases[] = {
        {"half", "h1", 0.5, "/s/half.mp3", 0, DownTask::Paused, 2000000},
        {"failed", "h2", -1.0, "/s/failed.mp3", 0, DownTask::Failed, 0},
        {"done", "h3", 1.0, "/s/done.mp3", 1, DownTask::Paused, 4000000},
        {"nohash", "", 0.3, "/s/nohash.mp3", -1, 0, 0},
        // The disk refused the row while the file grew: the bytes shown are the file's.
        {"rowNeverWritten", "h4", 0.0, "behind.mp3", 0, DownTask::Paused, 1234567, 1234567},
        {"rowBehindItsFile", "h5", 0.25, "lagging.mp3", 0, DownTask::Paused, 3000001, 3000001},
        {"failedWithAFile", "h6", -1.0, "gaveup.mp3", 0, DownTask::Failed, 70000, 70000},
    };
    for (const Case& c : cases) {
        QString savePath = QString::fromLatin1(c.savePath);
        // Only these cases need a real file, so their bare names are placed under the documents
        // folder; the other paths are merely stored.
        if (c.kept >= 0) {
            savePath = dir + QLatin1Char('/') + savePath;
            QFile temp(savePath + QStringLiteral(".tmp"));
            // Resizing gives the file its length without writing content, as only the length is
            // compared.
            ASSERT_TRUE(temp.open(QIODevice::WriteOnly) && temp.resize(c.kept));
        }
        ASSERT_TRUE(DownTaskStore::addTaskToDB(
            storedTask(QString::fromLatin1(c.name), QString::fromLatin1(c.hash), 2, c.progress, savePath).get()));
    }
    ASSERT_TRUE(mgr()->allDownTaskFromDB());
    const auto unfinished = mgr()->allDownTask();
    const auto finished = mgr()->finishDownTask();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& list = c.list == 1 ? finished : unfinished;
        DownTaskPtr found;
        for (const auto& t : list)
            if (t->songInfo()->fileName() == QLatin1String(c.name))
                found = t;
        // A row left out has no task to look at, so the case ends before found is dereferenced.
        if (c.list < 0) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->downStatus, c.status);
        EXPECT_EQ(found->downDataLen, c.received);
        if (c.list == 1) {
            // Once finished, the song's URL is the local save path and no longer the http address
            // it was stored with.
            EXPECT_EQ(found->songInfo()->songURL(), QLatin1String(c.savePath));
        }
    }
    EXPECT_EQ(rowCount(QStringLiteral("DownTask")), 7) << "a row that is not loaded stays";
    // One load gives a single notice, however many rows it reads.
    EXPECT_EQ(notices.reasons, QList<int>{DownloadNotice::Loaded});
}

TEST_F(DownTaskStoreTest, ProgressAndDeletionTouchOnlyTheTasksOwnKind)
{
    // Name and hash are the same and only the kind differs (2 and 1), so a statement matching on
    // the hash alone would change both rows and fail the checks below.
    const auto mp3 = storedTask(QStringLiteral("song"), QStringLiteral("same"), 2, 0.25, QStringLiteral("/s/a.mp3"));
    const auto m4a = storedTask(QStringLiteral("song"), QStringLiteral("same"), 1, 0.75, QStringLiteral("/s/a.m4a"));
    for (const auto& t : {mp3, m4a}) {
        ASSERT_TRUE(DownTaskStore::addTaskToDB(t.get()));
        ASSERT_TRUE(DownTaskStore::addTaskToCopyDB(t.get()));
    }
    mp3->downProgress = 0.5;
    EXPECT_TRUE(DownTaskStore::updateTaskProgressToDB(mp3.get()));
    EXPECT_DOUBLE_EQ(progressOf(QStringLiteral("DownTask"), QStringLiteral("same"), 2), 0.5);
    EXPECT_DOUBLE_EQ(progressOf(QStringLiteral("DownTask"), QStringLiteral("same"), 1), 0.75);

    m4a->downProgress = 0; // nothing to write
    EXPECT_TRUE(DownTaskStore::updateTaskProgressToDB(m4a.get()));
    EXPECT_DOUBLE_EQ(progressOf(QStringLiteral("DownTask"), QStringLiteral("same"), 1), 0.75);
    // Unlike zero, a negative progress is written: the row goes from 0.75 to -1.0, so the failure
    // is still known after a reload.
    m4a->downProgress = -1.0;
    EXPECT_TRUE(DownTaskStore::updateTaskProgressToDB(m4a.get()));
    EXPECT_DOUBLE_EQ(progressOf(QStringLiteral("DownTask"), QStringLiteral("same"), 1), -1.0);

    // The two tables are deleted from separately. Each held two rows, so the m4a row is left in
    // both.
    EXPECT_TRUE(DownTaskStore::deleteTaskFromDB(mp3.get()));
    EXPECT_TRUE(DownTaskStore::deleteTaskFromCopyDB(mp3.get()));
    EXPECT_EQ(progressOf(QStringLiteral("DownTask"), QStringLiteral("same"), 2), -99);
    EXPECT_DOUBLE_EQ(progressOf(QStringLiteral("DownTask"), QStringLiteral("same"), 1), -1.0);
    EXPECT_EQ(rowCount(QStringLiteral("DownTaskCopy")), 1);
}

TEST_F(DownTaskStoreTest, NamesAndHashesFromTheServiceAreStoredAsTheyAre)
{
    // Pasted into the SQL text, the quotes would end the literal early. The name and hash must
    // come back character for character, and the table must still be there with its one row.
    const QString name = QStringLiteral("It's 'quoted'; DROP TABLE DownTask; --");
    const QString hash = QStringLiteral("ab'cd");
    ASSERT_TRUE(DownTaskStore::addTaskToDB(storedTask(name, hash, 2, 0.5, QStringLiteral("/s/q.mp3")).get()));
    ASSERT_TRUE(mgr()->allDownTaskFromDB());
    // Stops the test on an empty list, where first() must not be called.
    ASSERT_EQ(mgr()->allTaskCount(), 1);
    EXPECT_EQ(mgr()->allDownTask().first()->songInfo()->fileName(), name);
    EXPECT_EQ(mgr()->allDownTask().first()->songInfo()->strFileHash(), hash);
    EXPECT_EQ(rowCount(QStringLiteral("DownTask")), 1);
}

TEST_F(DownTaskStoreTest, AResumeSegmentIsThereOnlyWhileItsRowIs)
{
    DownTaskStore::checkSegmentTable();
    // The apostrophe in the path takes the lookup, the insert and the delete through the same
    // quoting check.
    const QString path = QStringLiteral("/temp/it's.mp3.!mx");
    EXPECT_FALSE(DownTaskStore::isSegmentInDB(path)) << "no row: none, although the count query answers a row";
    DownSegment stored;
    stored.filePath = path;
    ASSERT_TRUE(DownTaskStore::addSegmentToDB(stored));
    EXPECT_TRUE(DownTaskStore::isSegmentInDB(path));
    EXPECT_FALSE(DownTaskStore::isSegmentInDB(QStringLiteral("/temp/other.!mx")));
    // Asked while a row is stored: pasted between quotes, this text would make the condition true
    // for that row, and the answer would be true.
    EXPECT_FALSE(DownTaskStore::isSegmentInDB(QStringLiteral("' OR '1'='1")));
    ASSERT_TRUE(DownTaskStore::deleteSegmentFromDB(path));
    EXPECT_FALSE(DownTaskStore::isSegmentInDB(path));
}
