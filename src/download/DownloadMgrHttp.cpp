// The HTTP transport of the download manager: one request at a time through the request queue,
// resuming the partial temporary file, progress, and retries.
#include "download/DownloadMgr.h"

#include "download/DownTaskStore.h"
#include "download/DownloadLog.h"
#include "download/DownloadNotice.h"
#include "download/DownloadReports.h"
#include "download/SongRequestQueue.h"
#include "foundation/MXCommonTools.h"
#include "platform/FileName.h"
#include "platform/MainThread.h"
#include "settings/MXConfigure.h"
#include "statistic/FlowStatisticMgr.h"
#include "platform/Singleton.h"

#include <QFileInfo>
#include <QUrl>

#include <latch>
#include <memory>

namespace {
// A mobile operator's login page answered instead of the song.
const QString kOperatorLoginMark = QStringLiteral("ssid=CMCC");

// The name of the file the tracker hands out: where its address names the other audio type (a
// fluent download answered with the MP3), the name ends in that type.
QString receivedFileName(const SongInfo* song)
{
    const QString name = MXCommonTools::createFileNameFromSongInfo(song);
    if (song->downloadFileType() == SongInfo::KindSuperMp3)
        return name;
    const QString received = QFileInfo(QUrl(song->songURL()).path()).suffix().toLower();
    const QString asked = QFileInfo(name).suffix();
    if ((received != QLatin1String("mp3") && received != QLatin1String("m4a")) || received == asked)
        return name;
    return name.left(name.size() - asked.size()) + received;
}
} // namespace

bool DownloadMgr::isRegionRefused(const DownTaskPtr& task)
{
    if (MXConfigure::ShareConfigure()->chinaUserFlag() != 2)
        return false;
    notifyDownInfo(DownloadNotice::OutOfRegion, QVariant::fromValue(task->songInfo()));
    return true;
}

// Renews the song's address; without one the task fails (reason 19) and the next one starts,
// unless a pause took the task while the address was asked for.
bool DownloadMgr::renewURL(const DownTaskPtr& task)
{
    const SongInfoPtr song = task->songInfo();
    song->changeSongURLForDownload();
    if (!song->songURL().isEmpty())
        return true;
    if (!leaveWaiting(task, DownTask::Failed)) {
        qCInfo(lcDownload) << "no download address for a task paused meanwhile:" << task->description();
        return false;
    }
    task->setFailReason(QStringLiteral("no download address"));
    notifyDownInfo(DownloadNotice::NoURL, QVariant::fromValue(song));
    startNextTask();
    return false;
}

bool DownloadMgr::leaveWaiting(const DownTaskPtr& task, int next)
{
    std::lock_guard<std::mutex> l(m_queueLock);
    qint32 waiting = DownTask::Waiting;
    return task->downStatus.compare_exchange_strong(waiting, next);
}

// The song's name, with the type its address delivers, names the save and temporary paths. A
// name that could leave its folder keeps the paths the task was queued with. Changed paths are
// stored at once: the start-up sweep keeps only the temporary files the rows name, and a partial
// file it does not know would be removed and fetched again from its first byte.
void DownloadMgr::preparePaths(const DownTaskPtr& task)
{
    const QString name = receivedFileName(task->songInfo().get());
    if (!platform::FileName::isPlain(name)) {
        qCWarning(lcDownload) << "song file name refused:" << name;
        return;
    }
    const QString save = MXCommonTools::targetFilePath(name);
    const QString temp = MXCommonTools::tempFilePath(name);
    if (save == task->savePath() && temp == task->tempPath())
        return;
    task->setSavePath(save);
    task->setTempPath(temp);
    DownTaskStore::updateTaskPaths(task.get());
}

void DownloadMgr::innerStartDownTaskThreadProcHttp(const DownTaskPtr& task)
{
    if (!renewURL(task))
        return;
    if (!isInDownItems(task.get())) {
        startNextTask();
        return;
    }
    preparePaths(task);
    // The address lookup may have taken long enough for the user to pause the task.
    if (!leaveWaiting(task, DownTask::Running)) {
        qCInfo(lcDownload) << "set-up dropped, its task is no longer waiting:" << task->description();
        return;
    }
    const SongInfoPtr song = task->songInfo();
    // The request's reports wait until this set-up has made its start known: a request that
    // fails at once reports from its own thread, and its failure (a progress of -1 among it) must
    // come after the start below, never be undone by it.
    const auto setUpDone = std::make_shared<std::latch>(1);
    const std::unique_ptr<std::latch, void (*)(std::latch*)> openWhenDone(setUpDone.get(),
                                                                        [](std::latch* l) { l->count_down(); });
    QList<std::shared_ptr<SongFileRequest>> others;
    {
        std::lock_guard<std::mutex> l(m_queueLock);
        // A pause since the task left waiting found no request to cancel.
        if (task->downStatus != DownTask::Running) {
            qCInfo(lcDownload) << "request not queued, the task was paused:" << task->description();
            return;
        }
        bool running = false;
        for (const auto& r : m_downQueue->requests()) {
            if (r->owner() == task.get())
                running = true;
            else
                others.append(r);
        }
        if (!running) {
            auto request = std::make_shared<SongFileRequest>(task.get(), song->songURL(), task->tempPath(), task->savePath());
            request->refuseFinalUrlWith(kOperatorLoginMark);
            request->expectSongFile(*song);
            std::weak_ptr<DownloadMgr> weak = weak_from_this();
            request->setProgress([weak, task, setUpDone](double p) {
                setUpDone->wait();
                if (const auto self = weak.lock())
                    self->setProgress(task, p);
            });
            request->setFinished([weak, task, setUpDone](const SongFileRequest::Outcome& outcome) {
                setUpDone->wait();
                if (const auto self = weak.lock())
                    self->requestDidFinish(task, outcome);
            });
            m_downQueue->add(request);
        }
    }
    // Another task's request gives way to this one.
    for (const auto& r : others)
        cancelDownRequest(r);
    if (task->downProgress == -1.0) {
        task->downProgress = 0;
        DownTaskStore::updateTaskProgressToDB(task.get());
        DownTaskStore::updateTaskProgressToCopyDB(task.get());
    }
    m_bReDown = true;
    notifyDownInfo(DownloadNotice::Started, QVariant::fromValue(task));
    m_previousProgress = 0;
    DownloadReports::mediaType(song->downloadFileType());
    DownloadReports::cacheBegin(task.get());
}

void DownloadMgr::setProgress(const DownTaskPtr& task, double p)
{
    qint32 received = 0;
    qint32 old = 0;
    {
        std::lock_guard<std::mutex> q(m_queueLock);
        if (p - m_previousProgress < 0.001 && p < 1.0)
            return;
        m_previousProgress = p;
        if (!isInDownItems(task.get()))
            return;
        task->downProgress = p;
        received = qint32(float(p) * float(task->songInfo()->fileSize()));
        old = task->downDataLen.exchange(received);
    }
    // Not waited for, so the transfer goes on while the screens draw; while one progress notice
    // waits for the main thread no other is queued, and the one that runs tells the latest state.
    if (!m_isDeletingDowningTask && !m_progressPending.exchange(true)) {
        std::weak_ptr<DownloadMgr> weak = weak_from_this();
        platform::performOnMain([weak, task] {
            if (const auto self = weak.lock()) {
                self->m_progressPending = false;
                self->notifyDownInfo(DownloadNotice::Progress, QVariant::fromValue(task));
            }
        });
    }
    if (m_bReDown.exchange(false))
        DownloadReports::speedSample(task.get(), qint64(task->songInfo()->fileSize()) - received);
    if (const auto flow = platform::Singleton<FlowStatisticMgr>::current())
        flow->incTotalFlow(double(received - old));
}

void DownloadMgr::requestDidFinish(const DownTaskPtr& task, const SongFileRequest::Outcome& outcome)
{
    if (outcome.error == SongFileRequest::NoError && !outcome.refused && !outcome.finalUrl.isEmpty()) {
        std::weak_ptr<DownloadMgr> weak = weak_from_this();
        platform::performOnMain([weak, task] {
            if (const auto self = weak.lock())
                self->completeTask(task, 0);
        });
        return;
    }
    // A disk that cannot take the file does not take it on the next attempt either.
    const bool retry = outcome.error != SongFileRequest::WriteFailed;
    task->writeRefusal = retry ? 0 : (outcome.writeErrno != 0 ? outcome.writeErrno : homeWriteRefusal());
    failAttempt(task, SongFileRequest::failCategory(outcome.error), outcome.errorText, retry);
}
