#pragma once

#include "library/SongInfo.h"

#include <QVariantMap>

#include <memory>
#include <mutex>

// Records the end of each song's play in the user action log: when playback pauses and when a
// new song is asked for while one played, it hands a play-end record of the song that played
// (its hash, names, length, position, play mode, the time it was asked for, whether it opened,
// how long and how often its download kept it waiting) to the log. Follows the engine's play
// state and progress posts; the engine's control tells it of each request.
class PlayEndRecorder {
public:
    static void install();
    static void uninstall();
    // A new song was asked for: the installed recorder closes the record of the song that played
    // (before the download figures start again) and starts the new song's.
    static void songRequested();

    PlayEndRecorder();
    ~PlayEndRecorder();
    PlayEndRecorder(const PlayEndRecorder&) = delete;
    PlayEndRecorder& operator=(const PlayEndRecorder&) = delete;

    void playStateChange(const QVariantMap& info);
    void playProgress(const QVariantMap& info);

private:
    // Hands the record of the song that played on; the play clock restarts.
    void sendPlayFinishLog(quint32 errorCode);
    void startSong(const SongInfoPtr& song);

    std::mutex m_lock;
    SongInfoPtr m_song;
    double m_startTime = 0; // seconds since 1970
    double m_position = 0;
    bool m_isSuccess = true;
};
