#pragma once

#include "library/MusicInfo.h"

#include <QMap>
#include <QMutex>

// The application's two in-memory song dictionaries: device-library songs by URL text and the
// program's downloaded songs by file path. Both are read and changed only while
// downloadListLock() is held.
class AppSongLists {
public:
    static std::shared_ptr<AppSongLists> instance();

    QMutex& downloadListLock() { return m_lock; }
    QMap<QString, MusicInfoPtr>& musicList() { return m_musicList; }
    QMap<QString, MusicInfoPtr>& downloadMusicList() { return m_downloadMusicList; }

    // Empties both; for tests.
    void reset();

private:
    QMutex m_lock;
    QMap<QString, MusicInfoPtr> m_musicList;
    QMap<QString, MusicInfoPtr> m_downloadMusicList;
};
