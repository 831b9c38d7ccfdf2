#pragma once

#include "playback/PlayQueueBase.h"

#include <QMutex>
#include <QString>

// The process-wide owner of the current play queue and its type. A rebuild replaces the queue
// object; whoever still holds the old one holds a queue that no longer plays.
class PlayQueueMgr {
public:
    static std::shared_ptr<PlayQueueMgr> playQueueMgr();
    // Drops the instance; for tests.
    static void reset();

    // Replaces the current queue by a new empty one of type 0 (normal) or 1 (radio) and returns
    // it; the outgoing normal queue loses its play-next marks. Any other type leaves no queue.
    PlayQueuePtr buildPlayQueue(qint32 type);
    PlayQueuePtr curPlayQueue() const;
    PlayQueuePtr playQueue() const { return curPlayQueue(); }
    qint32 queueType() const;
    qint32 previousQueueType() const;
    void setEditMode(qint32 mode);
    qint32 editMode() const;
    // The name of the station whose radio queue plays ("<name>电台"); empty for any other queue.
    // The radio queue holds it.
    QString curRadioName() const;

    // Posts "play_queue_content_changed" on the main thread and waits until it was delivered.
    void notifyQueueContentChanged();

private:
    mutable QMutex m_lock;
    qint32 m_editMode = 0;
    qint32 m_queueType = PlayQueueBase::TypeNone;
    qint32 m_previousQueueType = 0;
    PlayQueuePtr m_curPlayQueue;
};

// The song at the current queue's play index; none without a queue.
SongInfoPtr currentQueueSong();
