/*
 * Answers whether a song is on disk, queued or downloadable, and holds a few small actions on
 * progress rows, finished tasks and failure reports. The file checks reduce a song to a bare file
 * name and look for it in the song folder, then in the earlier versions' folder, reading the disk
 * afresh on each call. The checks against the task lists compare file names in a copy of them
 * instead and never touch the disk.
 */
#include "download/DownloadMgr.h"

#include "download/DownTaskStore.h"
#include "download/DownloadLog.h"
#include "download/SongRequestQueue.h"
#include "foundation/MXCommonTools.h"
#include "platform/AppHome.h"
#include "platform/MainThread.h"
#include "ui/AlertView.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {

// The file name a task of the song would get: the name made safe as the adds make it, with the
// suffix of the song's kind.
QString taskFileName(const SongInfo& song)
{
    // The suffix is whatever follows the raw name's length, so raw must begin with the unaltered
    // song.fileName(). For "A/B" and raw "A/B.mp3", mid(3) gives ".mp3" and the result is
    // "A&B.mp3"; measuring the safe name instead would go wrong once it is shortened.
    const QString raw = MXCommonTools::createFileNameFromSongInfo(&song);
    return DownloadMgr::DealFileName(song.fileName()) + raw.mid(song.fileName().size());
}

bool isFileIn(const QString& path) { return QFileInfo(path).isFile(); }

// An empty address counts as online, so isFileExist refuses such a song and isCanBeDownFile
// accepts it.
bool isOnlineUrl(const QString& url) { return url.isEmpty() || url.startsWith(QLatin1String("http://")); }

} // namespace

QString DownloadMgr::targetFilePathForPreVersion(const QString& name)
{
    // One arg() call with three values substitutes in a single pass, so a song name containing
    // "%1" stays intact.
    return QStringLiteral("%1/%2/%3").arg(platform::AppHome::cachesPath(), QStringLiteral("mxmusic"), name);
}

bool DownloadMgr::isFileAlreadyDownload(const SongInfoPtr& song)
{
    if (!song)
        return false;
    const QString name = taskFileName(*song);
    return isFileIn(MXCommonTools::targetFilePath(name)) || isFileIn(targetFilePathForPreVersion(name));
}

bool DownloadMgr::isFileExist(const SongInfoPtr& song)
{
    if (!song || isOnlineUrl(song->songURL()))
        return false;
    const QString url = song->songURL();
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    // The last part holds no "/", and "." or ".." name folders, which are not song files.
    const QString name = url.mid(slash + 1);
    return isFileIn(MXCommonTools::targetFilePath(name)) || isFileIn(targetFilePathForPreVersion(name));
}

bool DownloadMgr::isCanBeDownFile(const SongInfoPtr& song)
{
    if (!song)
        return false;
    return isOnlineUrl(song->songURL()) || !song->strFileHash().isEmpty();
}

bool DownloadMgr::isDownTaskEixstInDownQueue(const DownTaskPtr& task) const
{
    // Only HTTP requests are asked; a task held just in the segment slot answers false.
    return task && m_downQueue->requestFor(task.get()) != nullptr;
}

QList<SongInfoPtr> DownloadMgr::getAlreadyDownloadFinishMusics(const QList<SongInfoPtr>& songs) const
{
    QList<DownTaskPtr> tasks;
    {
        // Both lists are copied under one hold of the lock, and the comparison then runs without
        // it.
        std::lock_guard<std::mutex> l(m_itemsLock);
        tasks = m_downItems + m_downFinishItems;
    }
    QList<SongInfoPtr> left;
    for (const SongInfoPtr& song : songs) {
        if (!song)
            continue;
        // A task in another kind does not count, so its song stays in the result.
        const bool held = std::any_of(tasks.cbegin(), tasks.cend(), [&song](const DownTaskPtr& t) {
            return t->downItemFileType == SongInfo::KindSuperMp3 && t->songInfo()->fileName() == song->fileName();
        });
        if (!held)
            left.append(song);
    }
    return left;
}

double DownloadMgr::freeDiskSpace() { return platform::AppHome::freeGigabytes(); }

void DownloadMgr::deleteFinishDownTaskByIndex(int index)
{
    // The index is resolved once and the deletion goes by task, so a list change in between cannot
    // hit another entry.
    if (const DownTaskPtr task = finishItemByIndex(index))
        deleteFinsihDownTask(task);
}

bool DownloadMgr::updateAllTaskProgressToDB()
{
    bool all = true;
    for (const DownTaskPtr& t : allDownTask()) {
        const bool ok = DownTaskStore::updateTaskProgressToDB(t.get());
        // The second write stands first in the && chain so that it runs even when ok or all is
        // already false.
        all = DownTaskStore::updateTaskProgressToCopyDB(t.get()) && ok && all;
    }
    if (!all)
        qCWarning(lcDownload) << "the progress of some downloads was not written";
    return all;
}

void DownloadMgr::showFailInfo(const SongFileRequest::Outcome& outcome)
{
    // Built here and captured by value, so the box needs nothing from outcome later.
    const QString text = QStringLiteral("%1, errorCode: %2").arg(outcome.errorText).arg(int(outcome.error));
    // Posted from a task's start, a job of AppThreads: nothing there waits for the box.
    platform::performOnMainWaitingWhereAllowed([text] {
        auto* alert = new ui::AlertView(QStringLiteral("..."), text, nullptr, QStringLiteral("收到"));
        // A shown alert deletes itself once dismissed.
        if (!alert->show()) {
            qCWarning(lcDownload) << "no window for the failure box:" << text;
            delete alert;
        }
    });
}

int DownloadMgr::homeWriteRefusal()
{
    switch (platform::AppHome::writeState()) {
    case platform::AppHome::WriteState::ReadOnly: return EROFS;
    case platform::AppHome::WriteState::Full: return ENOSPC;
    case platform::AppHome::WriteState::Writable: return 0;
    }
    return 0;
}
