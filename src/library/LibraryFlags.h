#pragma once

#include <atomic>

// Process-wide flags of the device-library import, read and written from several threads.

// The device songs are written and a new import may start; while clear, play lists keep entries
// whose song is missing. Set at start-up and when an import's writer finishes.
extern std::atomic<bool> g_isFinishedWriteBase;
// A requester announced an import; the library watcher posts no change notice meanwhile.
extern std::atomic<bool> g_isStart;
// An import and its tips run: set by whoever starts one with its tip, cleared when it has
// written its songs.
extern std::atomic<bool> g_isIpodSynding;
// The import was asked for by the now-playing screen; selects its end notification.
extern std::atomic<bool> g_isIpodSyndingForPlayView;
