/*
 * Keeps downloads in three SQLite tables: DownTask, DownTaskCopy with the same columns except
 * DownMode, and DownSegment for segment downloads. A task's rows are found by song hash plus
 * quality type, a segment's by its file path. Calls that change both task tables do so in one
 * transaction, and the copy table is created when missing before a call touches it. Loading reads
 * DownTask alone and sorts its rows into finished and unfinished by their progress, where 1.0 or
 * more is finished and -1 marks a download that failed for good.
 */
#include "download/DownTaskStore.h"

#include "download/DownSegment.h"
#include "download/DownloadLog.h"
#include "library/DataPersistenceFactory.h"
#include "library/DownTaskCopyManager.h"
#include "library/SqliteConnection.h"

#include <cmath>
#include <utility>

namespace {

// Table names are put into the SQL text, since SQLite binds values but not names.
const QString kDownTask = QStringLiteral("DownTask");
const QString kDownTaskCopy = QStringLiteral("DownTaskCopy");
const QString kDownSegment = QStringLiteral("DownSegment");

// The fourteen values stand in the order of kColumns; a column added or moved there must be added
// or moved here too, or values land in the wrong columns. The sizes go in as doubles, and
// taskFromRow() cuts them back to whole numbers.
QVariantList taskValues(const DownTask* task)
{
    const SongInfoPtr s = task->songInfo();
    return {task->savePath(),           task->tempPath(),         task->downProgress.load(),
            s->songURL(),               double(s->fileSize()),    s->fileName(),
            s->strFileHash(),           s->duration(),            s->downloadFileType(),
            s->superMp3Hash(),          double(s->superMp3Size()), double(s->mp3FileSize()),
            double(s->m4aFileSize()),   task->addTime.load()};
}

// Shared by both inserts, whose placeholders must match it in number: fourteen for the copy table,
// and one more for DownMode in DownTask.
const char* const kColumns = "SavePath, TempPath, DownProgress, SongURL, FileSize, FileName, FileHash, "
                             "FileDuration, QualityType, SuperMp3Hash, SuperMp3FileSize, Mp3FileSize, M4aFileSize, "
                             "AddedTime";

// Called ahead of the transactions, not within them, so that the statements inside find the table.
void ensureCopyTable()
{
    if (!DownTaskCopyManager::isHaveDownTaskCopyTable())
        DownTaskCopyManager::createDownTaskCopyTable();
}

// Hands the outcome through unchanged and logs a failure with the task's description, so the task
// must not be null.
bool ran(bool ok, const char* what, const DownTask* task)
{
    if (!ok)
        qCWarning(lcDownload) << what << "failed for" << task->description();
    return ok;
}

} // namespace

namespace {

QString insertTaskSql()
{
    return QStringLiteral("INSERT INTO DownTask (%1, DownMode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .arg(QLatin1String(kColumns));
}

// The mode comes last, matching DownMode after the shared columns in insertTaskSql().
QVariantList insertTaskArgs(const DownTask* task) { return taskValues(task) << task->downMode.load(); }

QString insertCopySql()
{
    // The copy row does not record the transport, so the mode is known from the DownTask row
    // alone.
    return QStringLiteral("INSERT INTO DownTaskCopy (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .arg(QLatin1String(kColumns));
}

} // namespace

bool DownTaskStore::addTaskToDB(const DownTask* task)
{
    // Most columns are read from the song, so a task without one is refused before the values are
    // gathered.
    if (!task || !task->songInfo())
        return false;
    return ran(database()->executeUpdate(insertTaskSql(), insertTaskArgs(task)), "adding the task row", task);
}

bool DownTaskStore::addTaskToCopyDB(const DownTask* task)
{
    if (!task || !task->songInfo())
        return false;
    ensureCopyTable();
    return ran(database()->executeUpdate(insertCopySql(), taskValues(task)), "adding the copy row", task);
}

bool DownTaskStore::addTasksToBothDB(const QList<DownTaskPtr>& tasks)
{
    if (tasks.isEmpty())
        return true;
    // The copy table must exist before the first insert, because one refused insert fails the
    // whole batch.
    ensureCopyTable();
    const bool ok = database()->runInTransaction([&tasks](SqliteConnection& c) {
        // Each task puts its two rows in together, and the first insert that is refused ends the
        // loop, so the batch has a single outcome.
        for (const DownTaskPtr& t : tasks)
            if (!c.exec(insertTaskSql(), insertTaskArgs(t.get())) || !c.exec(insertCopySql(), taskValues(t.get())))
                return false;
        return true;
    });
    if (!ok)
        qCWarning(lcDownload) << "the rows of" << tasks.size() << "new downloads were not written";
    return ok;
}

namespace {

QString progressSql(const QString& table)
{
    // The three new values come first and the two key values last; progressArgs() must keep that
    // order. The key includes the quality type, so the same song in another quality keeps its own
    // progress.
    return QStringLiteral("UPDATE %1 SET SavePath = ?, DownProgress = ?, FileSize = ? "
                          "where FileHash = ? AND QualityType = ?")
        .arg(table);
}

QVariantList progressArgs(const DownTask* task)
{
    const SongInfoPtr s = task->songInfo();
    return {task->savePath(), task->downProgress.load(), double(s->fileSize()), s->strFileHash(),
            s->downloadFileType()};
}

} // namespace

bool DownTaskStore::updateProgress(const QString& table, const DownTask* task)
{
    const double progress = task->downProgress.load();
    // Progress of 0 or below is not written and counts as success, except the exact -1 of a failed
    // download. So 0 leaves the row as it was, while 0.35 and -1 are both stored.
    if (progress <= 0 && progress != -1.0)
        return true;
    return ran(database()->executeUpdate(progressSql(table), progressArgs(task)), "writing the progress", task);
}

// Writes the finished state to both task tables and, when a row is given, the song to the library,
// all in one transaction. Unlike updateProgress() it does not filter by progress, so the caller
// must have set the final value on the task first.
bool DownTaskStore::recordFinished(const DownTask* task, const ManageAllMusic::NewRow* libraryRow)
{
    if (!task || !task->songInfo())
        return false;
    ensureCopyTable();
    // Gathered once, so both tables get the same values even if another thread changes the task
    // meanwhile.
    const QVariantList args = progressArgs(task);
    const bool ok = database()->runInTransaction([&](SqliteConnection& c) {
        // A library refusal is logged but does not fail the call: the answer depends on the two
        // task tables alone.
        if (libraryRow && !ManageAllMusic::replaceSongFileOn(c, *libraryRow))
            qCWarning(lcDownload) << "the library did not take" << libraryRow->musicPath;
        return c.exec(progressSql(kDownTask), args) && c.exec(progressSql(kDownTaskCopy), args);
    });
    return ran(ok, "recording the finished download", task);
}

bool DownTaskStore::updateTaskProgressToDB(const DownTask* task) { return updateProgress(kDownTask, task); }

// Stores both paths in both tables. The rows are looked up by hash and quality type, so these must
// still be the ones the rows were written with.
bool DownTaskStore::updateTaskPaths(const DownTask* task)
{
    if (!task || !task->songInfo())
        return false;
    ensureCopyTable();
    const SongInfoPtr s = task->songInfo();
    // One argument list serves both updates, as the two statements differ only in the table name.
    const QVariantList args{task->savePath(), task->tempPath(), s->strFileHash(), s->downloadFileType()};
    const bool ok = database()->runInTransaction([&args](SqliteConnection& c) {
        for (const QString& table : {kDownTask, kDownTaskCopy})
            if (!c.exec(QStringLiteral("UPDATE %1 SET SavePath = ?, TempPath = ? WHERE FileHash = ? AND QualityType = ?")
                            .arg(table),
                        args))
                return false;
        return true;
    });
    return ran(ok, "writing the paths", task);
}

bool DownTaskStore::updateTaskProgressToCopyDB(const DownTask* task)
{
    ensureCopyTable();
    return updateProgress(kDownTaskCopy, task);
}

namespace {

// A task's rows are those of its hash and its kind: the other quality's task of the same song
// keeps its own.
QString deleteSql(const QString& table, bool unfinishedOnly)
{
    // The limit also matches the -1 of a failed download, so failed tasks are removed together
    // with those partly loaded. Without it the row goes whatever its progress.
    const QString extra = unfinishedOnly ? QStringLiteral(" AND DownProgress < 1.0") : QString();
    return QStringLiteral("DELETE FROM %1 WHERE FileHash = ? AND QualityType = ?%2").arg(table, extra);
}

QVariantList taskKey(const DownTask* task)
{
    // The order follows the placeholders in deleteSql(), and deleteFoundRows() uses the same pair
    // at the end of its statement.
    const SongInfoPtr s = task->songInfo();
    return {s->strFileHash(), s->downloadFileType()};
}

} // namespace

// The shared path of the four single-table deletions; they differ in the table and in whether a
// finished row is spared.
bool DownTaskStore::deleteRows(const QString& table, const DownTask* task, bool unfinishedOnly)
{
    if (!task || !task->songInfo())
        return false;
    return ran(database()->executeUpdate(deleteSql(table, unfinishedOnly), taskKey(task)), "deleting the task rows",
               task);
}

// Deletes by key, with one statement per task and table, and gives one answer for the whole list.
// deleteEachTaskFromBothDB() is the one for long lists, or where the caller must know which tasks
// went.
bool DownTaskStore::deleteTasksFromBothDB(const QList<DownTaskPtr>& tasks)
{
    if (tasks.isEmpty())
        return true;
    ensureCopyTable();
    const bool ok = database()->runInTransaction([&tasks](SqliteConnection& c) {
        for (const DownTaskPtr& t : tasks) {
            // A task without a song has no key to delete by; it is passed over and does not fail
            // the others.
            if (!t || !t->songInfo())
                continue;
            if (!c.exec(deleteSql(kDownTask, false), taskKey(t.get()))
                || !c.exec(deleteSql(kDownTaskCopy, false), taskKey(t.get())))
                return false;
        }
        return true;
    });
    if (!ok)
        qCWarning(lcDownload) << "the rows of" << tasks.size() << "deleted downloads were not removed";
    return ok;
}

namespace {

using TaskKey = std::pair<QString, int>;

// The rows of each task key (song hash and kind) in the table, read in one pass. The key has no
// index: a deletion by key reads the whole table, and once for each of thirty thousand tasks it
// held the deletion for minutes (and the application's end with it).
QHash<TaskKey, QStringList> rowsByKey(const QString& table)
{
    QHash<TaskKey, QStringList> rows;
    // The row number is given a name of its own so that it can be read back by column name like
    // the others.
    auto rs = database()->executeQuery(QStringLiteral("SELECT rowid AS row, FileHash, QualityType FROM %1").arg(table));
    while (rs && rs->next()) {
        const TaskKey key{rs->queryStringValue(QStringLiteral("FileHash")), rs->queryIntValue(QStringLiteral("QualityType"))};
        // Kept as text because the numbers are later joined into an SQL list. Several rows with
        // one key gather under the same entry, so duplicates are deleted together.
        rows[key] << QString::number(rs->queryLongLongValue(QStringLiteral("row")));
    }
    return rows;
}

} // namespace

// Deletes the rows that rowsByKey() found for this task. Their numbers are written into the
// statement, so rows 12 and 40 give "rowid IN (12,40)", while the key is bound as values.
bool DownTaskStore::deleteFoundRows(const QString& table, const DownTask* task, const QStringList& rows)
{
    if (!task || !task->songInfo())
        return false;
    if (rows.isEmpty())
        return true; // no row of the key, as a deletion by the key finds none
    // Each row is checked against the key again: a row read before may have gone since, and its
    // number have come back for another.
    return ran(database()->executeUpdate(QStringLiteral("DELETE FROM %1 WHERE rowid IN (%2) AND FileHash = ? AND "
                                                        "QualityType = ?")
                                             .arg(table, rows.join(u',')),
                                         taskKey(task)),
               "deleting the task rows", task);
}

// Deletes each task from both tables and answers, in the order of the list, which tasks are gone.
// Each table is read once beforehand, so the deletions can go straight to row numbers instead of
// searching by key for each task.
QList<bool> DownTaskStore::deleteEachTaskFromBothDB(const QList<DownTaskPtr>& tasks)
{
    ensureCopyTable();
    const QHash<TaskKey, QStringList> rows[] = {rowsByKey(kDownTask), rowsByKey(kDownTaskCopy)};
    const QString tables[] = {kDownTask, kDownTaskCopy};
    // Every task takes two steps: i / 2 picks the task and i % 2 the table. With two tasks, step 2
    // is the second task in DownTask and step 3 the same task in DownTaskCopy.
    const QList<bool> kept = database()->runStepsInTransaction(int(tasks.size()) * 2, [&](int i) {
        const DownTask* task = tasks.at(i / 2).get();
        // A null task or one without a song gets an empty list here, and deleteFoundRows() then
        // answers false for it.
        const QStringList found = task && task->songInfo()
            ? rows[i % 2].value({task->songInfo()->strFileHash(), task->songInfo()->downloadFileType()})
            : QStringList();
        return deleteFoundRows(tables[i % 2], task, found);
    });
    QList<bool> gone;
    // Pairs the step results again: task 1 is gone when steps 2 and 3 both succeeded. A table that
    // held no row of the task counts as a success.
    for (qsizetype t = 0; t < tasks.size(); ++t)
        gone << (kept.at(2 * t) && kept.at(2 * t + 1));
    return gone;
}

bool DownTaskStore::deleteTaskFromDB(const DownTask* task) { return deleteRows(kDownTask, task, false); }

bool DownTaskStore::deleteTaskFromCopyDB(const DownTask* task)
{
    ensureCopyTable();
    return deleteRows(kDownTaskCopy, task, false);
}

// Spares a finished download, whose progress is 1.0 or more, and its row stays for the next load.
bool DownTaskStore::deleteNotFinishTaskFromDB(const DownTask* task) { return deleteRows(kDownTask, task, true); }

bool DownTaskStore::deleteNotFinishTaskFromCopyDB(const DownTask* task)
{
    ensureCopyTable();
    return deleteRows(kDownTaskCopy, task, true);
}

bool DownTaskStore::deleteAllFinishDownTaskFromCopyDB()
{
    ensureCopyTable();
    // Takes the rows that deleteSql() spares when it deletes only unfinished ones, so the two
    // together cover every stored progress. DownTask is left alone.
    return database()->exeTransactionCode(
        QStringLiteral("DELETE FROM DownTaskCopy WHERE DownProgress = 1.0 or DownProgress > 1.0"));
}

// The bytes an unfinished download shows: those of its temporary file, which its next request
// resumes from, where there is one. Its row's share may lag behind that file (a row the disk
// refused while the file grew) or stand for none (a download that failed for good stores -1).
// A download in segments resumes from its segment row instead: its row's share stands.
qint32 DownTaskStore::storedBytes(const DownTask& task)
{
    const double progress = task.downProgress.load();
    // For example, a share of 0.25 of a 4000000 byte song stands for 1000000 bytes.
    const double received = progress * double(task.songInfo()->fileSize());
    // A finished download or one in segments does not look at the temporary file. The negative
    // test is for a failed segment download, whose -1 would otherwise give a negative byte count.
    if (progress >= 1.0 || task.downMode == DownTask::kSegmentMode)
        return progress < 0 ? 0 : qint32(received);
    const qint32 kept = task.keptTempBytes();
    // If the temporary file holds 1200000 bytes while the row's share says 1000000, the file wins.
    // A failed download without such a file gives 0, as its -1 is no share.
    if (kept > 0 || progress < 0)
        return kept;
    // No temporary file has bytes, so the row's share is all there is to show.
    return qint32(received);
}

// Builds a task and its song from one row of DownTask. The row must come from that table, as
// DownMode is read too.
DownTaskPtr DownTaskStore::taskFromRow(const ResultSet& rs)
{
    auto task = std::make_shared<DownTask>();
    auto song = std::make_shared<SongInfo>();
    task->setSavePath(rs.queryStringValue(QStringLiteral("SavePath")));
    task->setTempPath(rs.queryStringValue(QStringLiteral("TempPath")));
    task->downProgress = rs.queryDoubleValue(QStringLiteral("DownProgress"));
    song->setSongURL(rs.queryStringValue(QStringLiteral("SongURL")));
    // Sizes are stored as floating-point numbers, so the fraction is cut off before the conversion
    // to an unsigned whole number.
    song->setFileSize(quint32(std::trunc(rs.queryDoubleValue(QStringLiteral("FileSize")))));
    song->setFileName(rs.queryStringValue(QStringLiteral("FileName")));
    // The row has no title of its own, so the file name serves as one.
    song->setMusictitle(song->fileName());
    song->setStrFileHash(rs.queryStringValue(QStringLiteral("FileHash")));
    song->setSuperMp3Hash(rs.queryStringValue(QStringLiteral("SuperMp3Hash")));
    song->setSuperMp3Size(quint32(std::trunc(rs.queryDoubleValue(QStringLiteral("SuperMp3FileSize")))));
    song->setDownloadFileType(rs.queryIntValue(QStringLiteral("QualityType")));
    song->setMp3FileSize(quint32(std::trunc(rs.queryDoubleValue(QStringLiteral("Mp3FileSize")))));
    song->setM4aFileSize(quint32(std::trunc(rs.queryDoubleValue(QStringLiteral("M4aFileSize")))));
    song->setDuration(std::trunc(rs.queryDoubleValue(QStringLiteral("FileDuration"))));
    task->downItemFileType = song->downloadFileType();
    task->downMode = rs.queryIntValue(QStringLiteral("DownMode"));
    // No loaded task counts as running, whatever it was doing when its row was written;
    // allDownTaskFromDB() changes this to Failed for a progress of -1.
    task->downStatus = DownTask::Paused;
    task->setSongInfo(song);
    // Must come after the song, progress, mode and temporary path are set, because storedBytes()
    // reads all four.
    task->downDataLen = storedBytes(*task);
    return task;
}

DownTaskStore::Loaded DownTaskStore::allDownTaskFromDB()
{
    Loaded loaded;
    // Newest first, with the higher ID first among equal times. Both lists are filled in this
    // order, so each keeps it.
    auto rs = database()->executeQuery(QStringLiteral("SELECT * FROM DownTask ORDER BY AddedTime DESC,ID DESC"));
    while (rs && rs->next()) {
        DownTaskPtr task = taskFromRow(*rs);
        const SongInfoPtr song = task->songInfo();
        const double progress = task->downProgress.load();
        if (progress >= 1.0) {
            // The song of a finished download points at the saved file from here on, in place of
            // the address it was fetched from.
            song->setSongURL(task->savePath());
            song->setStoreType(2);
            loaded.finished.append(task);
        } else if (progress == -1.0) {
            song->setStoreType(1);
            task->downStatus = DownTask::Failed;
            loaded.unfinished.append(task);
        } else if (!song->strFileHash().isEmpty() && !task->savePath().isEmpty()) {
            song->setStoreType(1);
            loaded.unfinished.append(task);
        } else {
            qCInfo(lcDownload) << "stored task left out, no hash or save path:" << song->fileName();
        }
    }
    return loaded;
}

// Creates the segment table when it is missing. The segment calls below do not check for it, so
// this has to run before them.
void DownTaskStore::checkSegmentTable()
{
    if (database()->tableExists(kDownSegment))
        return;
    database()->executeUpdate(
        QStringLiteral("create table DownSegment(FileName TEXT not null default '', FileHash TEXT not "
                       "null default '', FilePath TEXT not null default '', StartIndex integer, "
                       "SegmentLength integer, ReceivedBytes integer, RetryCount integer)"));
}

// Always adds a row. The table as created above does not make FilePath unique, so a second add for
// the same path leaves two rows; isSegmentInDB() tells beforehand whether there is one.
bool DownTaskStore::addSegmentToDB(const DownSegment& s)
{
    return database()->executeUpdate(
        QStringLiteral("insert into DownSegment(FileName, FileHash, FilePath, StartIndex, "
                       "SegmentLength, ReceivedBytes, RetryCount) values(?, ?, ?, ?, ?, ?, ?)"),
        {s.fileName, s.fileHash, s.filePath, s.startIndex, s.segmentLength, s.receivedBytes, s.retryCount});
}

// Changes just the resume point, the received bytes and the retry count; name, hash and segment
// length keep the values of the insert. A path without a row is not added.
bool DownTaskStore::updateSegmentToDB(const DownSegment& s)
{
    return database()->executeUpdate(
        QStringLiteral("update DownSegment set StartIndex=?, ReceivedBytes=?, RetryCount=? "
                       "where FilePath = ?"),
        {s.startIndex, s.receivedBytes, s.retryCount, s.filePath});
}

// Removes every row of the path, so duplicates go together.
bool DownTaskStore::deleteSegmentFromDB(const QString& filePath)
{
    return database()->executeUpdate(QStringLiteral("delete from DownSegment where FilePath = ?"), {filePath});
}

bool DownTaskStore::isSegmentInDB(const QString& filePath)
{
    // A count query always gives a row: the count tells.
    auto rs = database()->executeQuery(QStringLiteral("select count(*) AS n from DownSegment where FilePath = ?"),
                                       {filePath});
    // A query that fails also answers false, the same as a path without a row.
    return rs && rs->next() && rs->queryIntValue(QStringLiteral("n")) > 0;
}

// Fills the segment from the first row found for the path and leaves it untouched when there is
// none. The collected bytes are not in the table, so the segment's buffer is not restored.
bool DownTaskStore::segmentFromDB(const QString& filePath, DownSegment* segment)
{
    auto rs = database()->executeQuery(QStringLiteral("select * from DownSegment where FilePath = ?"), {filePath});
    if (!rs || !rs->next())
        return false;
    segment->filePath = rs->queryStringValue(QStringLiteral("FilePath"));
    segment->fileHash = rs->queryStringValue(QStringLiteral("FileHash"));
    segment->fileName = rs->queryStringValue(QStringLiteral("FileName"));
    segment->startIndex = rs->queryIntValue(QStringLiteral("StartIndex"));
    segment->segmentLength = rs->queryIntValue(QStringLiteral("SegmentLength"));
    segment->receivedBytes = rs->queryIntValue(QStringLiteral("ReceivedBytes"));
    segment->retryCount = rs->queryIntValue(QStringLiteral("RetryCount"));
    return true;
}
