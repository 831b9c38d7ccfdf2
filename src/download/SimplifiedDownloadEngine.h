#pragma once

#include "download/DetachedThreads.h"
#include "download/DownTask.h"
#include "download/SongFileRequest.h"

#include <atomic>
#include <memory>
#include <mutex>

class SimplifiedDownloadEngineDelegate;
class SongRequestQueue;

// Downloads one song at a time over HTTP with resume into the offline list: the partial file in
// "mxofflinetemp", the finished one in "mxofflinemusic", entered in the library as an offline
// copy. A failing task is retried kMaxAttempts times, then fails for good. The delegate hears of
// starts, finishes and failures on the main thread.
//
// Made with create(): the request reports reach the engine only while it lives.
class SimplifiedDownloadEngine : public std::enable_shared_from_this<SimplifiedDownloadEngine> {
public:
    // Failed attempts retried before the task fails for good.
    static constexpr int kMaxAttempts = 10;

    static std::shared_ptr<SimplifiedDownloadEngine> create();
    // Stops the transfer and waits for the engine's threads.
    ~SimplifiedDownloadEngine();
    SimplifiedDownloadEngine(const SimplifiedDownloadEngine&) = delete;
    SimplifiedDownloadEngine& operator=(const SimplifiedDownloadEngine&) = delete;

    // Drops the current task's transfer and starts this one.
    void startTask(const DownTaskPtr& task);
    // Starts the current task again (after pauseDownload).
    void startDownload();
    // Stops the current task's transfer; the task stays current and its partial file stays.
    void pauseDownload();
    // Stops and forgets the current task.
    void removeTask();
    bool isEngineRunning() const { return currentTask() != nullptr; }

    DownTaskPtr currentTask() const;
    void setCurrentTask(const DownTaskPtr& task);
    // Not owned; it must outlive the engine or be cleared first.
    void setDelegate(SimplifiedDownloadEngineDelegate* delegate) { m_delegate = delegate; }
    SimplifiedDownloadEngineDelegate* delegate() const { return m_delegate; }
    // The error code of the last failed request.
    int failCode() const { return m_failCode; }
    bool isStarted() const { return m_started; }

    // Free space of the home's file system in gigabytes.
    static double freeDiskSpace();
    static QString DealFileName(const QString& name);

private:
    SimplifiedDownloadEngine();
    static void createDownDir();
    void startThread(const DownTaskPtr& task);
    void innerStartDownTaskThreadProc(const DownTaskPtr& task);
    // The task's request, reporting back to the engine on the main thread while it lives.
    std::shared_ptr<SongFileRequest> newRequest(const DownTaskPtr& task);
    // Fails the task for good and lets it go; onlyWhileStarting: only while it is still the
    // current task and no pause came (m_lock, which the pauses take).
    void failTask(const DownTaskPtr& task, const QString& why, bool onlyWhileStarting = false);
    void innerStopDownTask(const DownTaskPtr& task);
    void cancelDownRequest(const std::shared_ptr<SongFileRequest>& request);
    bool isTaskInDownTaskQueue(const DownTaskPtr& task) const { return task && currentTask() == task; }
    std::shared_ptr<SongFileRequest> requestFromDownTask(const DownTaskPtr& task) const;
    // The current task when the request carries it, else nullptr.
    DownTaskPtr downTaskIDFromRequest(const std::shared_ptr<SongFileRequest>& request) const;
    void requestDidDone(const DownTaskPtr& task);
    void requestDidFailed(const DownTaskPtr& task, const SongFileRequest::Outcome& outcome);
    static void receiveUnicomDate(qint64 bytes);
    static void addOfflineMusicItemByTask(const DownTask& task);
    // Calls the delegate on the main thread and waits.
    void tellDelegate(void (SimplifiedDownloadEngineDelegate::*method)(const DownTaskPtr&), const DownTaskPtr& task);

    std::unique_ptr<SongRequestQueue> m_queue;
    // Guards the current task, and the check and queueing of a start against a pause.
    mutable std::mutex m_lock;
    DownTaskPtr m_currentTask;
    std::atomic<bool> m_started{false};
    std::atomic<int> m_failCode{0};
    std::atomic<SimplifiedDownloadEngineDelegate*> m_delegate{nullptr};
    std::atomic<double> m_previousProgress{0};
    DetachedThreads m_threads;
};
