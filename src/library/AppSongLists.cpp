/*
 * Provides the shared instance; reset() takes the lock itself, so its caller must not hold it.
 */
#include "library/AppSongLists.h"

#include "platform/Singleton.h"

std::shared_ptr<AppSongLists> AppSongLists::instance() { return platform::Singleton<AppSongLists>::shared(); }

void AppSongLists::reset()
{
    QMutexLocker l(&m_lock);
    m_musicList.clear();
    m_downloadMusicList.clear();
}
