#pragma once

// The play states announced as "CurState" and "PreState" of "PALY_STATE". Observers receive and
// compare these numbers, so each keeps its value; numbers missing here are never announced.
enum PlayState : int {
    PlayStateNone = 0,       // before the first change
    PlayStateSongChosen = 1, // a new song is current; its play thread starts next
    PlayStatePlaying = 2,    // sound plays (started or resumed)
    PlayStateStopped = 3,
    PlayStatePaused = 4,
    PlayStateLocalEnded = 5,      // a local file or library item played to its end; 6 follows
    PlayStateSongOver = 6,        // the next song is to be played
    PlayStateItemMissing = 7,     // a device-library item is no longer in the library
    PlayStateOpenFailed = 8,      // a local file or address failed to open
    PlayStateNoMemory = 9,        // a large local file does not fit in free memory
    PlayStateNoURL = 10,          // an online song has no usable URL
    PlayStateFirstSound = 13,     // the first sound of an online song
    PlayStateBufferProgress = 15, // a buffer was filled while the stream waits for data
    PlayStateBufferBegins = 16,   // no data yet, or the queue starved
    PlayStateOnlineFailed = 17,
    PlayStateSongStarts = 21,  // a stream or file is about to be opened
    PlayStateRestored = 22,    // the remembered song is current, without sound
    PlayStateUserStopped = 23, // online play stopped by the user
};

// The number of "PALY_INFO".
enum PlayInfo : int {
    PlayInfoBytesArrived = 0, // more bytes of the online song have arrived
    PlayInfoTitleChanged = 1, // the title of the current song changed
};
