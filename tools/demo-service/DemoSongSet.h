#pragma once

#include "DemoCatalogue.h"

#include <vector>

// The generated songs beyond the first three: short tunes by several more singers, so that the
// library's lists, rankings, singers, albums and stations have something to show.
class DemoSongSet {
public:
    static std::vector<DemoSong> more();
};
