#pragma once

#include "playback/AppSongList.h"

// A process-wide song list of search results.
class SearchList : public AppSongList {
public:
    static std::shared_ptr<SearchList> searchList();
    // Drops the instance; for tests.
    static void reset();
};
