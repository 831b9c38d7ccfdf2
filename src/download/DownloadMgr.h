#pragma once

#include "download/DetachedThreads.h"
#include "download/DownTask.h"
#include "download/SongFileRequest.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class SegmentDownloader;
class SongRequestQueue;

// The process-wide download manager: the unfinished and the finished download tasks, songs
// added as tasks (duplicates and songs already local refused), one task running at a time over
// HTTP with resume (or, for tasks stored so, in segments through the peer-to-peer engine),
// retries, the finished file entered into the library, and every change announced through
// "DOWNLOAD_INFO" (DownloadNotice). The task rows in the database follow the lists.
//
// Locks: m_queueLock guards the HTTP queue decisions, progress and the segment slot; m_itemsLock
// guards both lists, the insertion index and the songs being added. Where both are taken,
// m_queueLock comes first. No notice is posted while either is held, since posting waits for
// the main thread.
class DownloadMgr : public std::enable_shared_from_this<DownloadMgr> {
public:
    // Retries of a failing task before it fails for good.
    static constexpr int kMaxAttempts = 30;

    static std::shared_ptr<DownloadMgr> downloadMgr();
    // The instance if there is one; never makes it.
    static std::shared_ptr<DownloadMgr> current();
    // Stops every download, waits for the manager's threads and drops the instance (shutdown,
    // tests). From the main thread it keeps the main loop turning while it waits.
    static void resetInstance();

    DownloadMgr();
    ~DownloadMgr();
    DownloadMgr(const DownloadMgr&) = delete;
    DownloadMgr& operator=(const DownloadMgr&) = delete;

    // --- Start-up ---
    // Rebuilds the lists from the stored rows: unfinished tasks paused (or failed), finished ones
    // in the finished list, and removes the temporary files no unfinished task owns. Reason 12.
    bool allDownTaskFromDB();

    // --- Adding ---
    void addPrepareDownTask(const SongInfoPtr& song);
    void addBetchPrepareDownTask(const QList<SongInfoPtr>& songs);
    // Queues the songs on the calling thread (the quality dialog's worker); always 0.
    int addBatchDownTask(const QList<SongInfoPtr>& songs);
    // Queues one song on a thread of its own; always 0.
    int addDownTask(const SongInfoPtr& song);
    // Runs job on a thread of its own that the manager counts: its reset, at the application's
    // end, waits for the job; once the reset has begun, nothing runs.
    void runDetached(std::function<void()> job);
    // The bodies of the two adds for a thread of their own: the batch add without the user
    // action the dialog's add records, and the single add.
    void addBatchDownTaskTreadProc(const QList<SongInfoPtr>& songs);
    void addDownTaskTreadProc(const SongInfoPtr& song);
    // 1 no song or URL, 2 already queued, 3 already local, 4 its rows were not kept, 0 queued.
    int innerAddDownTask(const SongInfoPtr& song);
    void cancelBatchDownload() { m_isCancelBatchDownload = true; }
    void setIsWaitingCache(bool waiting) { m_isWaitingForCache = waiting; }
    // The name with every "/" made "&" (and NUL dropped), so it names a file of one folder, and
    // without leading dots, so the file is not hidden ("_" for a name of dots alone), cut to
    // its longest start that leaves a file name made of it within 255 bytes.
    static QString DealFileName(const QString& name);

    // --- Queries ---
    int allTaskCount() const;
    int finishTaskCount() const;
    QList<DownTaskPtr> allDownTask() const;
    QList<DownTaskPtr> finishDownTask() const;
    int workingTaskCount() const;
    DownTaskPtr workingTask() const;
    int downTaskIndex(const DownTaskPtr& task) const;
    bool isTaskInDownTaskQueue(const DownTaskPtr& task) const;
    // Segment slot, HTTP requests and set-ups under way.
    int requestCount() const;
    DownTaskPtr finishItemByIndex(int index) const;
    static quint32 fileSizeForDownloadType(const DownTask* task);
    int downloadFailCode() const { return m_downloadFailCode; }
    quint32 downloadFailIp() const { return m_downloadFailIP; }
    // The IPv4 address (network byte order) of the URL's server, 0 when it does not resolve.
    // Blocks while the name is looked up.
    static quint32 downTaskIP(const QString& url);
    bool isAllDownTaskStarted() const { return m_bAllTaskStartFlag; }
    bool isDeletingDowningTask() const { return m_isDeletingDowningTask; }
    int currentDowningTaskCount() const { return m_currentDowningTaskCount; }
    void resetCurrentDowningTaskCount() { m_currentDowningTaskCount = 0; }
    void setSuperCountDowned(int n) { m_superCountDowned = n; }
    void setNormalCountDowned(int n) { m_normalCountDowned = n; }
    int superCountDowned() const { return m_superCountDowned; }
    int normalCountDowned() const { return m_normalCountDowned; }

    bool isDownFileEixstInTaskQueueWithoutTempTask(const SongInfoPtr& song) const;
    bool isDownFileEixstInTaskQueue(const SongInfoPtr& song) const;
    bool isSuperMp3DownFileEixstInTaskQueueByHash(const QString& hash) const;
    bool isSuperMp3FileAlreadyDownloadByHash(const QString&, const QString&) const { return false; }
    // Where earlier versions of the application kept their song files: "mxmusic" of the caches.
    static QString targetFilePathForPreVersion(const QString& name);
    // The song's file (named as a task of it would name it) lies in the song folder or in the
    // earlier versions' folder.
    static bool isFileAlreadyDownload(const SongInfoPtr& song);
    // A local song (an address that is not "http://") whose file name, the last part of its
    // address, is a file of either song folder.
    static bool isFileExist(const SongInfoPtr& song);
    // Online songs can be downloaded; a local one only when it carries a file hash.
    static bool isCanBeDownFile(const SongInfoPtr& song);
    // An HTTP request of the queue carries the task.
    bool isDownTaskEixstInDownQueue(const DownTaskPtr& task) const;
    // The songs that no task, unfinished or finished, holds in high quality under the same file
    // name; empty when none is left.
    QList<SongInfoPtr> getAlreadyDownloadFinishMusics(const QList<SongInfoPtr>& songs) const;
    // Free room of the file system of the application home, in GiB.
    static double freeDiskSpace();

    // --- Running, pausing, deleting ---
    void startNextTask();
    void innerStartDownTask(const DownTaskPtr& task);
    // The user's tap: starts the task (pausing the running one) or pauses it when it runs.
    void startOrPauseDownTask(const DownTaskPtr& task);
    void startAllDownTask();
    void pauseAllDownTask();
    void startOrPauseAllDownTask();
    void deleteDownTask(const DownTaskPtr& task);
    void deleteDownTaskArray(const QList<DownTaskPtr>& tasks);
    bool deleteDownTaskByIndex(int index);
    void deleteFinsihDownTask(const DownTaskPtr& task);
    // Deletes finished downloads as deleteFinsihDownTask does each, in the order given, with the
    // rows of them all in one transaction: a deletion of thousands waits on one commit instead
    // of two a task, and a crash leaves the rows of all of them or of none.
    void deleteFinishDownTasks(const QList<DownTaskPtr>& tasks);
    void deleteFinishDownTaskByHash(const QString& hash);
    // deleteFinishDownTaskByHash for each hash in turn, the rows in one transaction.
    void deleteFinishDownTasksByHashes(const QStringList& hashes);
    // The finished task at the index; nothing for an index out of range.
    void deleteFinishDownTaskByIndex(int index);
    void deleteAllFinishDownTask();
    void deleteDownTaskHistory();
    void setIsDeletingDowningTask(bool deleting) { m_isDeletingDowningTask = deleting; }

    // --- Completion (both transports) ---
    // Enters the song into the library, moves the task to the finished list, writes its rows,
    // announces it and then starts the next task. type: 0 HTTP, 1 segments.
    void completeTask(const DownTaskPtr& task, int type);
    // A failed attempt of a running task: retried up to kMaxAttempts times, then failed for good.
    // Answers true when the task failed for good.
    bool failAttempt(const DownTaskPtr& task, int failCode, const QString& why, bool retry);
    // Takes a song that the engine buffered whole while playing into the finished list.
    void onNotifyBufferedWhenListen(const DownTaskPtr& task);
    void notifyDownInfo(int reason, const QVariant& target = QVariant()) const;
    // Writes the progress rows of every unfinished task; false when a row could not be written.
    bool updateAllTaskProgressToDB();
    // Shows a request's failure in a message box: "<error text>, errorCode: <code>".
    static void showFailInfo(const SongFileRequest::Outcome& outcome);
    // For a write that failed without an errno: EROFS when the home is read-only, ENOSPC when
    // it is full, else 0.
    static int homeWriteRefusal();

    // --- Segment transport ---
    SegmentDownloader& segments() { return *m_segments; }
    std::mutex& queueLock() { return m_queueLock; }
    // The segment slot's task for the URL, or nullptr; m_queueLock held by the caller.
    DownTaskPtr p2pDowningTaskForURL(const QString& url) const;
    void setSegmentSlot(const DownTaskPtr& task); // m_queueLock held
    DownTaskPtr takeSegmentSlot();                // m_queueLock held
    bool isInDownItems(const DownTask* task) const;

private:
    friend class SegmentDownloader;
    int innerAddBatchDownTask(const QList<SongInfoPtr>& songs);
    void waitForThreads();
    // Answers whether the song is already downloaded or in the library (posting 17).
    bool isAlreadyLocal(const SongInfoPtr& song, const QString& name) const;
    // The save path of the finished task of the song in its kind, saved under the file name
    // with whichever audio type its address delivered; empty when there is none.
    QString finishedSavePath(const SongInfo& song, const QString& name) const;
    DownTaskPtr newTask(const SongInfoPtr& song, const QString& name, bool thisRun);
    // Moves a file that the offline file manager holds for the song into the song folder as a
    // finished download; false when there is none to take.
    bool takeOverOfflineFile(const SongInfoPtr& song, const QString& name);
    void insertNewTask(const DownTaskPtr& task);
    void removeFromDownItems(const DownTaskPtr& task);
    // The temporary file of a deleted task and its resume row, unless a listed task shares it.
    void removeTempFile(const DownTask* task);
    void sweepOrphanTempFiles();
    DownTaskPtr firstWaitingTask() const;
    // Cancels a queued request and puts its task back to waiting (reason 9).
    void cancelDownRequest(const std::shared_ptr<SongFileRequest>& request);
    DownTaskPtr taskOfRequest(const std::shared_ptr<SongFileRequest>& request) const;
    void stopSegmentDownload(const DownTaskPtr& task, bool onThread);
    bool isRegionRefused(const DownTaskPtr& task);
    bool renewURL(const DownTaskPtr& task);
    // Moves a task that is still waiting (being set up) to next, under m_queueLock, which every
    // pause holds while it marks tasks paused; false when a pause or another start came first.
    bool leaveWaiting(const DownTaskPtr& task, int next);
    void preparePaths(const DownTaskPtr& task);
    void innerStartDownTaskThreadProcHttp(const DownTaskPtr& task);
    void setProgress(const DownTaskPtr& task, double progress);
    void requestDidFinish(const DownTaskPtr& task, const SongFileRequest::Outcome& outcome);
    void addDownMusicItemByTask(const DownTask* task);
    void failForGood(const DownTaskPtr& task, int type);
    void reportFailedServer(const DownTaskPtr& task, int speed);

    std::unique_ptr<SongRequestQueue> m_downQueue;
    std::shared_ptr<SegmentDownloader> m_segments;
    mutable std::mutex m_queueLock;
    mutable std::mutex m_itemsLock;
    QList<DownTaskPtr> m_newDownqueue;   // the segment slot, m_queueLock
    QList<DownTaskPtr> m_downItems;      // m_itemsLock
    QList<DownTaskPtr> m_downFinishItems; // m_itemsLock
    QList<SongInfoPtr> m_tempDownItems;  // m_itemsLock
    int m_insertIndex = 0;               // m_itemsLock
    std::atomic<bool> m_bAllTaskStartFlag{true};
    std::atomic<int> m_currentDowningTaskCount{0};
    std::atomic<double> m_previousProgress{0};
    std::atomic<double> m_downloadStartTime{0};
    std::atomic<double> m_downloadStartProgress{0};
    std::atomic<bool> m_isCancelBatchDownload{false};
    std::atomic<int> m_downloadFailCode{0};
    std::atomic<quint32> m_downloadFailIP{0};
    std::atomic<bool> m_isWaitingForCache{false};
    std::atomic<bool> m_isDeletingDowningTask{false};
    std::atomic<int> m_superCountDowned{0};
    std::atomic<int> m_normalCountDowned{0};
    std::atomic<bool> m_bReDown{false};
    std::atomic<bool> m_progressPending{false};
    std::atomic<bool> m_sentActive{false};
    double m_startTime = 0;
    // Threads the manager started and has not seen end.
    DetachedThreads m_threads;
    std::atomic<int> m_setups{0};
};
