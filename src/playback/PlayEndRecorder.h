#pragma once

#include "library/SongInfo.h"

#include <QVariantMap>

#include <memory>
#include <mutex>

// Records the end of each song's play in the user action log: when playback pauses and when a
// new song starts while one played, it hands a play-end record of the song that played (its
// hash, names, length, position, play mode, start time) to the log. Follows the engine's play
// state and progress posts.
class PlayEndRecorder {
public:
    static void install();
    static void uninstall();

    PlayEndRecorder();
    ~PlayEndRecorder();
    PlayEndRecorder(const PlayEndRecorder&) = delete;
    PlayEndRecorder& operator=(const PlayEndRecorder&) = delete;

    void playStateChange(const QVariantMap& info);
    void playProgress(const QVariantMap& info);

private:
    // Hands the record of the song that played on; the play clock restarts.
    void sendPlayFinishLog(quint32 errorCode);

    std::mutex m_lock;
    SongInfoPtr m_song;
    double m_startTime = 0; // seconds since 1970
    double m_position = 0;
};
