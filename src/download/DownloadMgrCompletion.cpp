// The end of every download, whichever transport fetched it: the library entry, the finished
// list, the rows, the notices and the next task; and the failures that end a task.
#include "download/DownloadMgr.h"

#include "download/DownTaskLibraryEntry.h"
#include "download/DownTaskStore.h"
#include "download/DownloadLog.h"
#include "download/DownloadNotice.h"
#include "download/DownloadReports.h"
#include "download/OfflineFileManager.h"
#include "foundation/MXCommonTools.h"
#include "library/ManageAllMusic.h"
#include "p2p/common/HostLookup.h"
#include "platform/Clock.h"
#include "platform/FileName.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "settings/NetworkMgr.h"
#include "platform/Singleton.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <arpa/inet.h>

namespace {

// The average speed of the run in KiB/s, 0 when no time passed.
int runSpeed(const DownTask* task, double startTime, double startProgress)
{
    const double elapsed = platform::Clock::shared()->nowSeconds() - startTime;
    if (elapsed <= 0)
        return 0;
    return int(double(task->songInfo()->fileSize()) * (task->downProgress - startProgress) / 1024 / elapsed);
}

bool netConnected()
{
    const auto net = platform::Singleton<NetworkMgr>::current();
    return net && net->isNetConnected();
}

QString hashOfKind(const SongInfo* song)
{
    return song->downloadFileType() == SongInfo::KindSuperMp3 ? song->superMp3Hash() : song->strFileHash();
}

} // namespace

void DownloadMgr::addDownMusicItemByTask(const DownTask* task)
{
    if (task)
        DownTaskLibraryEntry::add(*task, ManageAllMusic::OriginProgramFile);
}

// The next task starts once this one is told finished, as the screens expect the finished
// song before the next start.
void DownloadMgr::completeTask(const DownTaskPtr& task, int type)
{
    if (!task)
        return;
    if (!isInDownItems(task.get())) {
        // Deleted while its transfer ended: the deletion found nothing running to replace, so
        // the queue goes on from here.
        if (requestCount() < 1)
            startNextTask();
        return;
    }
    const int speed = runSpeed(task.get(), m_downloadStartTime, m_downloadStartProgress);
    task->downProgress = 1.0;
    task->downDataLen = qint32(fileSizeForDownloadType(task.get()));
    removeFromDownItems(task);

    DownloadReports::cacheEnd(task.get(), true, type, 0, speed);
    DownloadReports::finished();
    DownloadReports::speedStatistics(task.get(), type == 0 ? QStringLiteral("http") : QStringLiteral("p2p"));
    const SongInfoPtr song = task->songInfo();
    const bool inLibrary = ManageAllMusic::isLocalMusicExistByHash(hashOfKind(song.get()), task->savePath());
    if (!inLibrary) {
        {
            std::lock_guard<std::mutex> l(m_itemsLock);
            m_downFinishItems.prepend(task);
        }
        const ManageAllMusic::NewRow row = DownTaskLibraryEntry::rowOf(*task, ManageAllMusic::OriginProgramFile);
        DownTaskStore::recordFinished(task.get(), &row);
    } else {
        DownTaskStore::deleteNotFinishTaskFromDB(task.get());
        DownTaskStore::deleteNotFinishTaskFromCopyDB(task.get());
    }
    MXCommonTools::addSkipBackupAttributeToItemAtPath(task->savePath());
    song->setStoreType(2);
    song->setSongURL(task->savePath());
    // Tasks sharing the song's file now find it at the finished path.
    if (!inLibrary)
        OfflineFileManager::defaultManager()->localTaskDidFinish(task);
    platform::performOnMain([song] {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("NOTIFY_AUTO_DOWNLOAD_PIC_VLR"),
                                                            {{QStringLiteral("object"), QVariant::fromValue(song)}});
    });
    qCInfo(lcDownload) << "download finished:" << task->savePath() << (inLibrary ? "(already in the library)" : "");
    if (!m_isDeletingDowningTask)
        notifyDownInfo(inLibrary ? DownloadNotice::FinishedKnown : DownloadNotice::Finished, QVariant::fromValue(task));
    startNextTask();
}

bool DownloadMgr::failAttempt(const DownTaskPtr& task, int failCode, const QString& why, bool retry)
{
    m_downloadFailCode = failCode;
    if (!task || !isInDownItems(task.get()))
        return false;
    if (retry && task->attenptTimesWhenFail < kMaxAttempts) {
        if (++task->attenptTimesWhenFail == kMaxAttempts)
            task->songInfo()->setSongURLCheckTime(QDateTime());
        std::weak_ptr<DownloadMgr> weak = weak_from_this();
        // The attempt ends here either way; from a task's start (a job of AppThreads) the next
        // one is posted.
        platform::performOnMainWaitingWhereAllowed([weak, task] {
            // A task paused since its attempt failed stays paused.
            const auto self = weak.lock();
            if (self && task->downStatus == DownTask::Running)
                self->innerStartDownTask(task);
        });
        return false;
    }
    task->setFailReason(why);
    qCWarning(lcDownload) << "download failed for good:" << why << task->description();
    failForGood(task, task->downMode == DownTask::kSegmentMode ? 1 : 0);
    return true;
}

void DownloadMgr::failForGood(const DownTaskPtr& task, int type)
{
    task->attenptTimesWhenFail = 0;
    task->downProgress = -1.0;
    DownTaskStore::updateTaskProgressToDB(task.get());
    DownTaskStore::updateTaskProgressToCopyDB(task.get());
    task->downStatus = DownTask::Failed;
    // The row tells what is kept, not how far the failed attempt got through the announced length:
    // a body refused on its digest is not kept at all.
    if (task->downMode != DownTask::kSegmentMode)
        task->downDataLen = task->keptTempBytes();
    DownloadReports::failed();
    reportFailedServer(task, runSpeed(task.get(), m_downloadStartTime, m_downloadStartProgress));
    DownloadReports::cacheEnd(task.get(), false, type, m_downloadFailCode, 0);
    notifyDownInfo(DownloadNotice::Failed, QVariant::fromValue(task));
    startNextTask();
}

// The server's address is looked up off the caller's thread; the monitor's failure report, which
// reads it, follows the lookup.
void DownloadMgr::reportFailedServer(const DownTaskPtr& task, int speed)
{
    const QString url = task->songInfo()->songURL();
    const bool connected = netConnected();
    std::weak_ptr<DownloadMgr> weak = weak_from_this();
    runDetached([weak, url, connected, speed] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->m_downloadFailIP = downTaskIP(url);
        if (connected)
            DownloadReports::realtime(false, speed);
    });
}

quint32 DownloadMgr::downTaskIP(const QString& url)
{
    // The look-up waits within its bound: the quit waits for this thread, and a name server that
    // never answers would hold it for as long as the resolver waits.
    const QByteArray host = QUrl(url).host().toUtf8();
    const std::string dotted = common::HostLookup::Address(host.toStdString());
    in_addr address = {};
    if (dotted.empty() || ::inet_pton(AF_INET, dotted.c_str(), &address) != 1) {
        qCInfo(lcDownload) << "no address for the server of" << url;
        return 0;
    }
    return address.s_addr;
}

void DownloadMgr::onNotifyBufferedWhenListen(const DownTaskPtr& task)
{
    if (!task || !task->songInfo())
        return;
    addDownMusicItemByTask(task.get());
    {
        std::lock_guard<std::mutex> l(m_itemsLock);
        m_downFinishItems.prepend(task);
    }
    OfflineFileManager::defaultManager()->localTaskDidFinish(task);
    notifyDownInfo(DownloadNotice::Finished, QVariant::fromValue(task));
    DownTaskStore::addTaskToDB(task.get());
    DownTaskStore::addTaskToCopyDB(task.get());
    auto center = platform::NotificationCenter::defaultCenter();
    center->post(QStringLiteral("downloadfinish_replace_notify"));
    center->post(QStringLiteral("LOCAL_MUSIC_COUNT_CHANGED"));
}

// A song whose file the offline file manager holds, of the asked kind or a better one, is not
// fetched: the file moves into the song folder and the song is entered as finished.
bool DownloadMgr::takeOverOfflineFile(const SongInfoPtr& song, const QString& name)
{
    const auto offline = OfflineFileManager::defaultManager();
    const QString held = offline->isLocalTaskHasOffline(song->fileName());
    if (held.isEmpty() || !platform::FileName::isPlain(name))
        return false;
    const QString last = QFileInfo(held).fileName();
    const int heldKind = last.endsWith(QLatin1String("HQ.mp3")) ? SongInfo::KindSuperMp3
        : last.endsWith(QLatin1String(".mp3"))                   ? SongInfo::KindMp3
                                                                 : SongInfo::KindM4a;
    if (heldKind < song->downloadFileType())
        return false;
    const QString target = MXCommonTools::targetFilePath(name);
    if (QFile::exists(target))
        return false;
    // Only a file that did move is reported, so the tasks sharing it never point where it is not.
    if (!QFile::rename(held, target)) {
        qCWarning(lcDownload) << "held file not moved:" << held << "to" << target;
        return false;
    }
    offline->modifySong(song->fileName(), target);
    const DownTaskPtr task = newTask(song, name, true);
    task->downProgress = 1.0;
    song->setStoreType(2);
    song->setSongURL(task->savePath());
    {
        std::lock_guard<std::mutex> l(m_itemsLock);
        m_downFinishItems.prepend(task);
    }
    if (!ManageAllMusic::isLocalMusicExistByHash(hashOfKind(song.get()), task->savePath())) {
        ManageAllMusic::deleteOfflineMusic(song->fileName());
        addDownMusicItemByTask(task.get());
        DownTaskStore::addTaskToDB(task.get());
        DownTaskStore::addTaskToCopyDB(task.get());
    }
    MXCommonTools::addSkipBackupAttributeToItemAtPath(task->savePath());
    qCInfo(lcDownload) << "held file taken into the song folder:" << target;
    return true;
}
