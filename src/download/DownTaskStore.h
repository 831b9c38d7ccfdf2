#pragma once

#include "download/DownTask.h"
#include "library/ManageAllMusic.h"

#include <QList>

class DownSegment;

// The rows of the download tasks: "DownTask" with its mirror "DownTaskCopy", and the resume
// points of segment downloads in "DownSegment". Every value goes in as a bound parameter.
class DownTaskStore {
public:
    DownTaskStore() = delete;

    static bool addTaskToDB(const DownTask* task);
    // Both rows of every task, in one transaction: all or none.
    static bool addTasksToBothDB(const QList<DownTaskPtr>& tasks);
    static bool addTaskToCopyDB(const DownTask* task);
    // Writes the save path, progress and file size of the task's own row (same hash and kind).
    // A progress at or below 0 other than -1 writes nothing and answers true.
    static bool updateTaskProgressToDB(const DownTask* task);
    static bool updateTaskProgressToCopyDB(const DownTask* task);
    // A finished download's rows in one transaction, which reaches the disk in one wait and after
    // a crash is there whole or not at all: the song's library row (none: no row) and the
    // progress of both task rows. A library row the table refuses is logged, and the task rows
    // are written all the same.
    static bool recordFinished(const DownTask* task, const ManageAllMusic::NewRow* libraryRow);
    // Writes the save and temporary paths into both rows of the task (same hash and kind), so
    // that the rows name the files the task really writes.
    static bool updateTaskPaths(const DownTask* task);
    // Removes the rows of the task's hash and kind only.
    static bool deleteTaskFromDB(const DownTask* task);
    static bool deleteTaskFromCopyDB(const DownTask* task);
    // Both rows of every task (hash and kind), in one transaction: all or none.
    static bool deleteTasksFromBothDB(const QList<DownTaskPtr>& tasks);
    // Both rows of every task (hash and kind), in one transaction that the batch waits on once,
    // each row's deletion kept or left out on its own as when it ran alone. Which tasks lost
    // both rows.
    static QList<bool> deleteEachTaskFromBothDB(const QList<DownTaskPtr>& tasks);
    // Removes the unfinished rows (progress below 1) of the task's hash and kind.
    static bool deleteNotFinishTaskFromDB(const DownTask* task);
    static bool deleteNotFinishTaskFromCopyDB(const DownTask* task);
    static bool deleteAllFinishDownTaskFromCopyDB();

    // Every stored task, the latest run first and within a run the last inserted first; the
    // tasks are built as the rows say (paused, or failed at -1, or finished at 1); rows that
    // cannot be resumed (no hash or save path) are left out.
    struct Loaded {
        QList<DownTaskPtr> unfinished;
        QList<DownTaskPtr> finished;
    };
    static Loaded allDownTaskFromDB();

    // --- DownSegment ---
    static void checkSegmentTable();
    static bool addSegmentToDB(const DownSegment& segment);
    static bool updateSegmentToDB(const DownSegment& segment);
    static bool deleteSegmentFromDB(const QString& filePath);
    // Whether a resume segment is stored for the temporary file.
    static bool isSegmentInDB(const QString& filePath);
    // The stored resume segment of a temporary file, or false when there is none.
    static bool segmentFromDB(const QString& filePath, DownSegment* segment);

private:
    static bool updateProgress(const QString& table, const DownTask* task);
    static bool deleteRows(const QString& table, const DownTask* task, bool unfinishedOnly);
    // The rows of those numbers that still hold the task's key.
    static bool deleteFoundRows(const QString& table, const DownTask* task, const QStringList& rows);
    static DownTaskPtr taskFromRow(const class ResultSet& rs);
    static qint32 storedBytes(const DownTask& task);
};
