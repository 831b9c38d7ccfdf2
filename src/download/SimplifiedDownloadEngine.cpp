/*
 * Downloads songs for the offline list one at a time. A start runs as a job of m_threads: it looks
 * up the song's address, sets both file paths and queues a SongFileRequest, whose end comes back
 * as a job on the main thread. There the task is finished and entered in the library, sent through
 * the same start again, or failed for good. A start counts only while its task is m_currentTask
 * and m_started is set, and it checks both under m_lock. That mutex is not recursive, so it is
 * released before the delegate is told and before currentTask() is called.
 */
#include "download/SimplifiedDownloadEngine.h"

#include "download/DownTaskLibraryEntry.h"
#include "download/DownloadLog.h"
#include "download/DownloadMgr.h"
#include "download/SimplifiedDownloadEngineDelegate.h"
#include "download/SongRequestQueue.h"
#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "platform/AppHome.h"
#include "platform/FileName.h"
#include "platform/MainThread.h"
#include "platform/Singleton.h"
#include "statistic/FlowStatisticMgr.h"

#include <QDateTime>
#include <QFileInfo>

std::shared_ptr<SimplifiedDownloadEngine> SimplifiedDownloadEngine::create()
{
    // The constructor is private, which rules out std::make_shared. The shared_ptr made here is
    // what lets shared_from_this() and weak_from_this() work later.
    return std::shared_ptr<SimplifiedDownloadEngine>(new SimplifiedDownloadEngine());
}

SimplifiedDownloadEngine::SimplifiedDownloadEngine()
    : m_queue(std::make_unique<SongRequestQueue>())
{
    createDownDir();
}

SimplifiedDownloadEngine::~SimplifiedDownloadEngine()
{
    // Start jobs hold a shared_ptr to the engine, so none is still in its procedure here. Requests
    // hold only a weak one and may still be running, hence the cancel before the wait.
    m_queue->cancelAll();
    m_threads.stopAndWait([this] { return m_queue->isIdle(); });
}

void SimplifiedDownloadEngine::createDownDir()
{
    // The "x" only stands in for a file name: absolutePath() drops it and leaves the folder of the
    // partial files.
    const QString temp = QFileInfo(MXCommonTools::offlineTempFilePath(QStringLiteral("x"))).absolutePath();
    for (const QString& dir : {MXCommonTools::offlineFileDir(), temp}) {
        fileengine::CreateDir(dir);
        MXCommonTools::addSkipBackupAttributeToItemAtPath(dir);
    }
}

DownTaskPtr SimplifiedDownloadEngine::currentTask() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_currentTask;
}

void SimplifiedDownloadEngine::setCurrentTask(const DownTaskPtr& task)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_currentTask = task;
}

// --- Starting and stopping ---

void SimplifiedDownloadEngine::startTask(const DownTaskPtr& task)
{
    // The old transfer is cancelled while its task is still at hand. Its finished report goes with
    // it, so the replaced task counts no failed attempt.
    if (const DownTaskPtr old = currentTask()) {
        innerStopDownTask(old);
        setCurrentTask(nullptr);
    }
    setCurrentTask(task);
    m_started = true;
    startThread(task);
}

void SimplifiedDownloadEngine::startDownload()
{
    // Set before the job begins, since a start that finds the flag false gives up.
    m_started = true;
    if (const DownTaskPtr task = currentTask())
        startThread(task);
}

void SimplifiedDownloadEngine::pauseDownload()
{
    // The flag and the stop change under one lock. A start has then either queued its request,
    // which is cancelled here, or finds m_started false and queues none.
    std::lock_guard<std::mutex> l(m_lock);
    m_started = false;
    innerStopDownTask(m_currentTask);
}

void SimplifiedDownloadEngine::removeTask()
{
    std::lock_guard<std::mutex> l(m_lock);
    innerStopDownTask(m_currentTask);
    // With no current task, a report of this one already posted to the main thread is ignored when
    // it arrives.
    m_currentTask = nullptr;
}

void SimplifiedDownloadEngine::startThread(const DownTaskPtr& task)
{
    if (!task)
        return;
    // The job owns a reference, so the engine outlives it even when its owner lets go during the
    // address lookup.
    auto self = shared_from_this();
    m_threads.run([self, task] { self->innerStartDownTaskThreadProc(task); });
}

void SimplifiedDownloadEngine::innerStartDownTaskThreadProc(const DownTaskPtr& task)
{
    const SongInfoPtr song = task->songInfo();
    if (!song) {
        failTask(task, QStringLiteral("no song"));
        return;
    }
    // The lookup may take long enough for a pause, a removal or another start to come first:
    // then what the answer lacks fails nothing.
    song->changeSongURLForOfflineDownload();
    if (song->songURL().isEmpty()) {
        failTask(task, QStringLiteral("no download address"), true);
        return;
    }
    const QString name = MXCommonTools::createFileNameFromSongInfo(song.get());
    // Checked before either path is built from the name.
    if (!platform::FileName::isPlain(name)) {
        qCWarning(lcDownload) << "song file name refused:" << name;
        failTask(task, QStringLiteral("song file name refused"), true);
        return;
    }
    {
        std::lock_guard<std::mutex> l(m_lock);
        // A start that a pause, a removal or another task overtook does nothing.
        if (m_currentTask != task || !m_started)
            return;
        task->setSavePath(MXCommonTools::offlineFilePath(name));
        task->setTempPath(MXCommonTools::offlineTempFilePath(name));
        task->downStatus = DownTask::Running;
        // -1.0 is what requestDidFailed leaves after the last attempt. Such a task begins again at
        // 0, while a paused or retried one keeps the progress it had.
        if (task->downProgress == -1.0)
            task->downProgress = 0;
        m_previousProgress = 0;
    }
    // Told before the request is queued, so that the delegate never hears of the end first.
    tellDelegate(&SimplifiedDownloadEngineDelegate::didStartTask, task);
    std::shared_ptr<SongFileRequest> other;
    {
        // The lock was open while the delegate was told, and the delegate may have paused or
        // replaced the task, so both conditions are checked again.
        std::lock_guard<std::mutex> l(m_lock);
        if (m_currentTask != task || !m_started)
            return;
        other = m_queue->requests().value(0);
        if (other && other->owner() == task.get())
            other = nullptr;
        // Two starts of one task, such as startDownload() called twice, reach this point one after
        // the other. The second finds the first's request and adds none.
        if (!requestFromDownTask(task))
            m_queue->add(newRequest(task));
    }
    // The queue runs one request at a time: another task's request gives way.
    if (other)
        cancelDownRequest(other);
}

std::shared_ptr<SongFileRequest> SimplifiedDownloadEngine::newRequest(const DownTaskPtr& task)
{
    // The task's address serves as the request's identity. The finished report below holds the
    // task itself, which keeps that address valid until the report is dropped.
    auto request = std::make_shared<SongFileRequest>(task.get(), task->songInfo()->songURL(), task->tempPath(),
                                                     task->savePath());
    request->addHeader("UnExternHandle", "unicomFlow");
    request->expectSongFile(*task->songInfo());
    request->setReceived(&SimplifiedDownloadEngine::receiveUnicomDate);
    // The engine owns the queue and the queue its requests, so a shared_ptr here would be a cycle
    // that keeps the engine alive.
    std::weak_ptr<SimplifiedDownloadEngine> weak = weak_from_this();
    request->setFinished([weak, task](const SongFileRequest::Outcome& outcome) {
        platform::performOnMain([weak, task, outcome] {
            const auto self = weak.lock();
            if (!self)
                return;
            if (outcome.error == SongFileRequest::NoError)
                self->requestDidDone(task);
            else
                self->requestDidFailed(task, outcome);
        });
    });
    return request;
}

void SimplifiedDownloadEngine::failTask(const DownTaskPtr& task, const QString& why, bool onlyWhileStarting)
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (onlyWhileStarting && (m_currentTask != task || !m_started)) {
            qCInfo(lcDownload) << "offline set-up ended, the task was paused or replaced:" << why
                               << task->description();
            return;
        }
        task->downStatus = DownTask::Failed;
        task->setFailReason(why);
        // Another task may have become current meanwhile; it stays.
        if (m_currentTask == task)
            m_currentTask = nullptr;
    }
    qCWarning(lcDownload) << "offline download failed:" << why << task->description();
    // Told after the lock is released, so that the delegate may call startTask() from its report.
    tellDelegate(&SimplifiedDownloadEngineDelegate::taskDidFailed, task);
}

// m_lock may be held: this touches only the queue.
void SimplifiedDownloadEngine::innerStopDownTask(const DownTaskPtr& task)
{
    if (const auto request = requestFromDownTask(task)) {
        request->cancel();
        request->detach();
    }
}

void SimplifiedDownloadEngine::cancelDownRequest(const std::shared_ptr<SongFileRequest>& request)
{
    if (!request)
        return;
    // Takes m_lock through currentTask(), so the caller must not hold it. Only a request of the
    // current task sets a status; for another task this gives nullptr and the request is just
    // cancelled.
    const DownTaskPtr task = downTaskIDFromRequest(request);
    request->cancel();
    request->detach();
    if (task)
        task->downStatus = DownTask::Waiting;
}

std::shared_ptr<SongFileRequest> SimplifiedDownloadEngine::requestFromDownTask(const DownTaskPtr& task) const
{
    return task ? m_queue->requestFor(task.get()) : nullptr;
}

DownTaskPtr SimplifiedDownloadEngine::downTaskIDFromRequest(const std::shared_ptr<SongFileRequest>& request) const
{
    const DownTaskPtr task = currentTask();
    return task && request && request->owner() == task.get() ? task : nullptr;
}

// --- Request reports (main thread) ---

void SimplifiedDownloadEngine::requestDidDone(const DownTaskPtr& task)
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_currentTask != task)
            return;
        // Let go first, so that the delegate may start the next task from its report.
        m_currentTask = nullptr;
    }
    task->downProgress = 1.0;
    const SongInfoPtr song = task->songInfo();
    song->setStoreType(2);
    // From here the song's address is the finished file. This and the Held status come before the
    // library entry and the delegate's report, which both receive the task.
    song->setSongURL(task->savePath());
    task->downStatus = DownTask::Held;
    addOfflineMusicItemByTask(*task);
    qCInfo(lcDownload) << "offline download finished:" << task->savePath();
    tellDelegate(&SimplifiedDownloadEngineDelegate::didFinishTask, task);
}

void SimplifiedDownloadEngine::requestDidFailed(const DownTaskPtr& task, const SongFileRequest::Outcome& outcome)
{
    m_failCode = outcome.error;
    if (!isTaskInDownTaskQueue(task))
        return;
    // With kMaxAttempts at 10, failures 1 to 10 raise the counter from 0 to 10 and each starts the
    // task again. The eleventh finds 10 and fails it for good, with the counter back at 0 for a
    // later start.
    if (task->attenptTimesWhenFail >= kMaxAttempts) {
        task->attenptTimesWhenFail = 0;
        task->downProgress = -1.0;
        failTask(task, outcome.errorText);
        return;
    }
    // The last retry asks for a new address first.
    if (++task->attenptTimesWhenFail == kMaxAttempts)
        task->songInfo()->setSongURLCheckTime(QDateTime());
    // A retry is a whole new start: the delegate hears didStartTask again, and the transfer
    // continues from the bytes in the partial file. If a pause came first, the start ends at its
    // m_started check.
    startThread(task);
}

void SimplifiedDownloadEngine::receiveUnicomDate(qint64 bytes)
{
    if (bytes <= 0)
        return;
    if (const auto flow = platform::Singleton<FlowStatisticMgr>::current())
        flow->incTotalFlow(double(bytes));
}

// A song the library already has, downloaded or offline, is not entered twice.
void SimplifiedDownloadEngine::addOfflineMusicItemByTask(const DownTask& task)
{
    if (!ManageAllMusic::isLocalMusicExist(task.songInfo()->fileName()))
        DownTaskLibraryEntry::add(task, ManageAllMusic::OriginOffline);
}

void SimplifiedDownloadEngine::tellDelegate(void (SimplifiedDownloadEngineDelegate::*method)(const DownTaskPtr&),
                                            const DownTaskPtr& task)
{
    // A task's start (a job of AppThreads) posts it, behind which the request's end comes; the
    // engine may be gone by the time it runs.
    const std::weak_ptr<SimplifiedDownloadEngine> weak = weak_from_this();
    platform::performOnMainWaitingWhereAllowed([weak, method, task] {
        const auto self = weak.lock();
        // The delegate is read when the job runs, not when it is posted, so one cleared in between
        // is not called. self keeps the engine alive during the call.
        if (SimplifiedDownloadEngineDelegate* d = self ? self->m_delegate.load() : nullptr)
            (d->*method)(task);
    });
}

// --- Helpers ---

double SimplifiedDownloadEngine::freeDiskSpace() { return platform::AppHome::freeGigabytes(); }

QString SimplifiedDownloadEngine::DealFileName(const QString& name) { return DownloadMgr::DealFileName(name); }
