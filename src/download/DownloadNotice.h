#pragma once

#include "download/DownTask.h"

#include <QList>
#include <QVariantMap>

// "DOWNLOAD_INFO": how the download manager tells the application about every change. The
// payload holds the reason under "DOWNLOAD_NOTIFY_REASON" and the object the notice is about
// under "DOWNLOAD_NOTIFY_TASK_ID": a DownTaskPtr, a SongInfoPtr, a QList<SongInfoPtr>, a text or
// a number, as the reason says; an invalid value when there is none.
class DownloadNotice {
public:
    enum Reason {
        Queued = 0,           // a song was queued; the song's file name
        PrepareOne = 1,       // a screen is about to ask for one song; the song
        PrepareBatch = 2,     // ... for several songs; the list of songs
        SingleQueued = 3,     // the single add queued its task; the task
        Deleted = 4,          // unfinished tasks were deleted
        Finished = 5,         // a task completed and entered the library; the task
        FinishedKnown = 6,    // a task completed, the library had the song; the task
        Failed = 7,           // a task failed for good; the task
        Progress = 8,         // progress of the running task; the task
        Paused = 9,           // a task was paused or put back to waiting; the task
        Started = 11,         // a task was started; the task
        Loaded = 12,          // the stored tasks were loaded
        AllPaused = 13,       // all tasks were paused
        FinishedDeleted = 15, // a finished task was deleted
        HistoryDeleted = 16,  // all finished tasks, or the history, were deleted
        AlreadyLocal = 17,    // a song to add is already downloaded
        AlreadyQueued = 18,   // a song to add is already queued
        NoURL = 19,           // no download address for the song; the song
        BatchEnded = 20,      // a batch add ended; the number of high-quality tasks it queued
        BatchSeveral = 22,    // a batch queued several songs, or none as some were queued
        BatchNone = 23,       // a batch queued nothing, nothing was queued already
        OutOfRegion = 24,     // the user is outside the service region; the song
        NotKept = 25,         // the library could not keep the new tasks, so none was queued; their number
    };

    static const QString kName;
    static const QString kReasonKey;
    static const QString kTargetKey;

    DownloadNotice() = delete;

    // Posts on the main thread; unless told otherwise the calling thread waits until every
    // observer has run, where it may wait for the main thread (a job of AppThreads, such as a
    // task's start or a batch add, may not: its notices are posted, in their order).
    static void post(int reason, const QVariant& target = QVariant(), bool wait = true);

    static int reason(const QVariantMap& info);
    static DownTaskPtr task(const QVariantMap& info);
    static SongInfoPtr song(const QVariantMap& info);
    static QList<SongInfoPtr> songs(const QVariantMap& info);
};
