#pragma once

// What a process's first song would otherwise wait for, done ahead: the settings the song
// tracker is asked with are read, the HTTP library initialises itself, and FFmpeg's format
// probes and its MP3 parser and decoder set up their tables (and bring their code in), as they
// do on first use. A few silent frames go the road a song takes (the parser, an audio queue with
// its thread, decoder and sample conversion) into a sink that plays nothing.
class FirstSongWarmUp {
public:
    // Runs on the calling thread and returns when done; safe beside songs that play meanwhile.
    static void run();
};
