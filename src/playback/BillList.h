#pragma once

#include "playback/AppSongList.h"

// A process-wide song list of online lists.
class BillList : public AppSongList {
public:
    static std::shared_ptr<BillList> billList();
    // Drops the instance; for tests.
    static void reset();
};
