#pragma once

#include <atomic>

// Process-wide flags of the application shell that the play controls and play helpers read and
// write from several threads.

// Set at the end of start-up; cleared by the first play from a list or the first play/pause.
extern std::atomic<bool> g_isFirstPlayLocalMusic;
// Set by every play from a list.
extern std::atomic<bool> g_isFirstClickPlaylMusic;
// The kinds of list that play; the numbers are the stored values.
enum PlayListType : int {
    PlayListLocal = 1,         // local music and local play lists
    PlayListRecentOrFavor = 2, // recently played or favourites
    PlayListRadio = 3,         // a radio station
    PlayListOnline = 4,        // an online list or search results
    PlayListCloud = 7,         // a cloud favourite list
};
// The kind of list that plays (a PlayListType, 0 before any); the screens that start a list set it.
extern std::atomic<int> g_playListType;
// Set by the video player while it is open: local play ends announce nothing, the music's
// remote-control handler stays away, navigation bars draw their skin image wider.
extern std::atomic<bool> g_isplaymv;
