#pragma once

#include "playback/AppSongList.h"

// The up to 5 songs heard before the song a station starts with.
class RadioHistoryList : public AppSongList {
public:
    static std::shared_ptr<RadioHistoryList> radioHistoryList();
    // Drops the instance; for tests.
    static void reset();
};
