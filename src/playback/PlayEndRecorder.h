#pragma once

#include <QVariantMap>

#include <mutex>

// Records the end of each song's play in the user action log: when the user pauses and when a new
// song is asked for while one is current, it hands a play-end record of the current song (its
// hash, names, length, position, play mode, the time it was asked for, whether it opened, how long
// and how often its download kept it waiting) to the log. A pause the system forces (an output
// gone, an interruption) is no end of play and leaves no record. The engine tells it of each
// request and of the user's pauses; it follows the engine's failure posts.
class PlayEndRecorder {
public:
    static void install();
    static void uninstall();
    // A new song was asked for: the installed recorder closes the record of the current song
    // (before the download figures start again) and starts the clock of the new one.
    static void songRequested();
    // The user paused: the installed recorder hands the current song's record as it stands.
    static void userPaused();

    PlayEndRecorder();
    ~PlayEndRecorder();
    PlayEndRecorder(const PlayEndRecorder&) = delete;
    PlayEndRecorder& operator=(const PlayEndRecorder&) = delete;

    void playStateChange(const QVariantMap& info);

private:
    void sendPlayFinishLog(quint32 errorCode);
    void startSong();

    std::mutex m_lock;
    double m_startTime = 0; // seconds since 1970 at the request, kept through pauses
    bool m_isSuccess = true;
};
