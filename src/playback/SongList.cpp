/*
 * Guards the name and the entries with m_songsLock; songs() returns a copy, so callers can loop
 * without the lock. The mutex is not recursive: code that holds it must not call these methods.
 */
#include "playback/SongList.h"

QString SongList::songListName() const
{
    QMutexLocker lock(&m_songsLock);
    return m_songListName;
}

void SongList::setSongListName(const QString& name)
{
    QMutexLocker lock(&m_songsLock);
    m_songListName = name;
}

qint32 SongList::songCount() const
{
    QMutexLocker lock(&m_songsLock);
    return qint32(m_songs.size());
}

QList<SongInfoPtr> SongList::songs() const
{
    QMutexLocker lock(&m_songsLock);
    return m_songs;
}
