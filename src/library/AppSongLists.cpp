#include "library/AppSongLists.h"

AppSongLists& AppSongLists::instance()
{
    static AppSongLists lists;
    return lists;
}

void AppSongLists::reset()
{
    QMutexLocker l(&m_lock);
    m_musicList.clear();
    m_downloadMusicList.clear();
}
