/*
 * Holds one shared list behind a mutex: getSongs hands out a copy of the list, so a caller can
 * walk it while setSongs replaces the content, though both lists point to the same SongInfo
 * records.
 */
#include "library/SingerSongData.h"

#include "platform/Singleton.h"

std::shared_ptr<SingerSongData> SingerSongData::singerSongData()
{
    return platform::Singleton<SingerSongData>::shared();
}

void SingerSongData::reset() { platform::Singleton<SingerSongData>::reset(); }

QList<SongInfoPtr> SingerSongData::getSongs() const
{
    QMutexLocker l(&m_mutex);
    return m_unkonwSingerSong;
}

void SingerSongData::setSongs(const QList<SongInfoPtr>& songs)
{
    QMutexLocker l(&m_mutex);
    m_unkonwSingerSong.clear();
    m_unkonwSingerSong.append(songs);
}
