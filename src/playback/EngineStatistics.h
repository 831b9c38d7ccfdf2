#pragma once

#include <QString>

// The engine's samples for the statistics manager: the online songs played and those that had to
// stop for buffering, and the time from a song's request to its first sound. Nothing is sampled
// while no statistics manager runs.
class EngineStatistics {
public:
    EngineStatistics() = delete;

    // An online song's stream starts; its request time is kept for the first-sound sample.
    static void onlineSongStarted(const QString& url);
    // The song's queue starts: the time since its request is reported once.
    static void queueStarted(const QString& url);
    static void stoppedForBuffering(const QString& url);
};
