/*
 * Shares one song pointer between threads. The mutex covers the pointer, not the song: readers get
 * the same SongInfo object that was set, not a copy.
 */
#include "library/LocationSongInfo.h"

#include "platform/Singleton.h"

std::shared_ptr<LocationSongInfo> LocationSongInfo::locationSongInfo()
{
    return platform::Singleton<LocationSongInfo>::shared();
}

void LocationSongInfo::reset() { platform::Singleton<LocationSongInfo>::reset(); }

SongInfoPtr LocationSongInfo::curSongInfo() const
{
    QMutexLocker l(&m_mutex);
    return m_curSongInfo;
}

void LocationSongInfo::setCurSongInfo(const SongInfoPtr& song)
{
    QMutexLocker l(&m_mutex);
    m_curSongInfo = song;
}
