#pragma once

#include "playback/AppSongList.h"

// The songs of the cloud favourite list being played.
class CloudMusicList : public AppSongList {
public:
    static std::shared_ptr<CloudMusicList> cloudMusicList();
    // Drops the instance; for tests.
    static void reset();
};
