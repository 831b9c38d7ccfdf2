#pragma once

#include "library/SongInfo.h"

#include <QString>

// What the last step of a play request carries to its thread.
struct PlayParam {
    QString fileURL; // not used by the road
    bool bPlayOnline = false;
    SongInfoPtr songInfo;
};
