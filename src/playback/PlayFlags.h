#pragma once

#include <atomic>

// Process-wide flags of the application shell that the play controls and play helpers read and
// write from several threads.

// Set at the end of start-up; cleared by the first play from a list or the first play/pause.
extern std::atomic<bool> g_isFirstPlayLocalMusic;
// Set by every play from a list.
extern std::atomic<bool> g_isFirstClickPlaylMusic;
// The kind of list that plays: 1 local music and local lists, 2 recently played or favourites,
// 3 a radio station, 4 an online list or search results, 7 a cloud list; the screens that start
// a list set it.
extern std::atomic<int> g_playListType;
// Set by the video player while a music video plays; local play ends and remote control wait.
extern std::atomic<bool> g_isMVPlaying;
