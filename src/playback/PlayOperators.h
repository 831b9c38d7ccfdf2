#pragma once

#include "library/SongInfo.h"

// Hands a song, or the end of the current song, to the engine on the main thread for callers on
// background threads (the radio's replies and play threads); each is posted there, and the caller
// goes on (on the main thread it runs at once).
class PlayOperators {
public:
    PlayOperators() = delete;

    // Nothing for no song.
    static void playFileToMainThread(const SongInfoPtr& song, bool isOnline);
    // After 1 s, on a worker, announces the end of the song (state 6).
    static void playNextOnlineFileByThread();
    // The byte count in MiB, at least 0.01.
    static float getFileValue(int bytes);
};
