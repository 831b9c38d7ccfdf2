#pragma once

#include "library/ManageAllMusic.h"

// Access to the device songs of the all-music table.
class iPodMusicData {
public:
    // Song path to record; also refills the application's dictionary of device songs.
    static QMap<QString, MusicInfoPtr> GetMusicListDictOnIpad();
    static int GetMusicCount();
    static QList<ManageAllMusicPtr> GetMusicListDict();
};
