#pragma once

#include <atomic>

// Set while a full-screen page (the now-playing screen or the video player) lies over the root
// screen, which does not turn then. The root screen sets it when it presents the now-playing
// screen; that screen clears it when it leaves.
extern std::atomic<bool> g_isEnter;
