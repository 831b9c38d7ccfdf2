#pragma once

#include "playback/AppSongList.h"

#include <memory>

// The songs received so far for one radio station; named by the station id in decimal.
class CasualSongList : public AppSongList {};

using CasualSongListPtr = std::shared_ptr<CasualSongList>;
