#pragma once

#include "library/SongInfo.h"

#include <QList>

// Gateway of "DownTaskCopy", the copy of the download task table kept beside it.
class DownTaskCopyManager {
public:
    DownTaskCopyManager() = delete;

    static bool isHaveDownTaskCopyTable();
    static bool createDownTaskCopyTable();
    // Finished downloads (progress exactly 1.0), newest first.
    static QList<SongInfoPtr> allDownLoadedSongsDes();
    // Rows with progress 1.0 or more.
    static int findAllDownLoadMusicCountFromCopy();

private:
    static void ensureTable();
};
