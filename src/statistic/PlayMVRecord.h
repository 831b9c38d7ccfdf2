#pragma once

#include "statistic/PlayMusicRecord.h"

// One entry of the music-video log; the same fields as a play entry.
class PlayMVRecord : public PlayMusicRecord {};
