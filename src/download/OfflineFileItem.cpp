/*
 * Passes the path of one song file on to the tasks that share it, under m_operationLock, with a
 * null path standing for no file; the constructor and setPath turn an empty path into null,
 * because followFile tests only for null.
 */
#include "download/OfflineFileItem.h"

OfflineFileItem::OfflineFileItem(const QString& filePath)
    : m_filePath(filePath.isEmpty() ? QString() : filePath)
{
}

void OfflineFileItem::followFile(DownTask& task, const QString& path)
{
    const SongInfoPtr song = task.songInfo();
    task.setSavePath(path);
    if (song) {
        song->setSongURL(path);
        song->setStoreType(path.isNull() ? 1 : 2);
    }
    task.downStatus = path.isNull() ? DownTask::Waiting : DownTask::Held;
}

void OfflineFileItem::addTask(const DownTaskPtr& task)
{
    if (!task)
        return;
    QMutexLocker l(&m_operationLock);
    // With no file only the status is set; the task's save path and its song's address stay as
    // they were, whereas setPath clears both.
    if (!m_filePath.isNull())
        followFile(*task, m_filePath);
    else
        task->downStatus = DownTask::Waiting;
    m_taskArray.append(task);
}

void OfflineFileItem::deleteTask(const DownTaskPtr& task)
{
    QMutexLocker l(&m_operationLock);
    // The task leaving keeps the path and status it last had.
    m_taskArray.removeOne(task);
}

void OfflineFileItem::setPath(const QString& path)
{
    if (path.startsWith(QLatin1String("ipod-library:")))
        return;
    // An empty path is a file that is gone: its tasks must not stay held at no path.
    const QString file = path.isEmpty() ? QString() : path;
    QMutexLocker l(&m_operationLock);
    m_filePath = file;
    for (const DownTaskPtr& t : m_taskArray)
        followFile(*t, file);
}

int OfflineFileItem::getTaskCount() const
{
    QMutexLocker l(&m_operationLock);
    return int(m_taskArray.size());
}

QString OfflineFileItem::getFilePath() const
{
    QMutexLocker l(&m_operationLock);
    return m_filePath;
}
