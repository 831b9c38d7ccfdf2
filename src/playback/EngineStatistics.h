#pragma once

#include <QString>

// The engine's samples for the statistics manager: the online songs played, how long and from which
// page, those that had to stop for buffering, and the time from a song's request to its first sound. Nothing is sampled
// while no statistics manager runs.
class EngineStatistics {
public:
    EngineStatistics() = delete;

    // An online song's stream starts; its request time is kept for the first-sound sample.
    static void onlineSongStarted(const QString& url);
    // The song's queue starts: the time since its request is reported once.
    static void queueStarted(const QString& url);
    static void stoppedForBuffering(const QString& url);
    // An online song's stream has ended: the page it was started from and the whole seconds it played.
    static void onlineSongPlayed(int pageId, int seconds);
    // The id of the online page shown now, which online songs put in a queue carry; 0 while no
    // statistics manager runs.
    static int curPageClass();
};
