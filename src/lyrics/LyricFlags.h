#pragma once

#include <atomic>

// Set while the now-playing screen is presented: the lyric views follow play positions only then.
extern std::atomic<bool> g_isPlayView;
