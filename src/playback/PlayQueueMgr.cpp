/*
 * Owns the current queue and swaps it as a whole on a rebuild. The queue pointer, both types and
 * the edit mode share one lock, held only for short reads and writes; callers work on the queue
 * itself outside it. Rebuilds and content changes both tell QueueKeeper first.
 */
#include "playback/PlayQueueMgr.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "playback/NormalPlayQueue.h"
#include "playback/QueueKeeper.h"
#include "playback/RadioSongPlayQueue.h"

std::shared_ptr<PlayQueueMgr> PlayQueueMgr::playQueueMgr() { return platform::Singleton<PlayQueueMgr>::shared(); }

void PlayQueueMgr::reset() { platform::Singleton<PlayQueueMgr>::reset(); }

PlayQueuePtr PlayQueueMgr::buildPlayQueue(qint32 type)
{
    // Called before m_lock is taken, so the keeper's work does not run under it.
    QueueKeeper::queueChanged();
    QMutexLocker lock(&m_lock);
    m_previousQueueType = m_queueType;
    m_queueType = PlayQueueBase::TypeNone;
    if (m_previousQueueType == PlayQueueBase::TypeNormal) {
        // The marks are cleared on the outgoing queue while it is still the current one, before
        // the pointer is replaced.
        if (auto normal = std::dynamic_pointer_cast<NormalPlayQueue>(m_curPlayQueue))
            normal->clearAllPriorityFlag();
    }
    if (type == PlayQueueBase::TypeNormal)
        m_curPlayQueue = std::make_shared<NormalPlayQueue>();
    else if (type == PlayQueueBase::TypeRadio)
        m_curPlayQueue = std::make_shared<RadioSongPlayQueue>();
    else
        return m_curPlayQueue;
    m_queueType = type;
    return m_curPlayQueue;
}

PlayQueuePtr PlayQueueMgr::curPlayQueue() const
{
    QMutexLocker lock(&m_lock);
    // The copied pointer keeps the queue alive for the caller even if another thread rebuilds it
    // right after.
    return m_curPlayQueue;
}

SongInfoPtr currentQueueSong()
{
    const PlayQueuePtr queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    return queue ? queue->songInfoForIndex(queue->curPlayIndex()) : nullptr;
}

qint32 PlayQueueMgr::queueType() const
{
    QMutexLocker lock(&m_lock);
    return m_queueType;
}

qint32 PlayQueueMgr::previousQueueType() const
{
    QMutexLocker lock(&m_lock);
    return m_previousQueueType;
}

void PlayQueueMgr::setEditMode(qint32 mode)
{
    QMutexLocker lock(&m_lock);
    m_editMode = mode;
}

qint32 PlayQueueMgr::editMode() const
{
    QMutexLocker lock(&m_lock);
    return m_editMode;
}

QString PlayQueueMgr::curRadioName() const
{
    // The cast gives null both for no queue and for a queue of another kind, so both yield an
    // empty name.
    const auto radio = std::dynamic_pointer_cast<RadioSongPlayQueue>(curPlayQueue());
    return radio ? radio->curRadioName() : QString();
}

void PlayQueueMgr::notifyQueueContentChanged()
{
    QueueKeeper::queueChanged();
    // m_lock is not held here: the caller waits for the delivery, and an observer that asks for
    // the current queue on the main thread needs that lock.
    platform::performOnMain(
        [] { platform::NotificationCenter::defaultCenter()->post(QStringLiteral("play_queue_content_changed")); },
        true);
}
