#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
class AudioSink;
}

// Plays one song file, or the bytes of one, through the audio sink: decoded on a thread of its
// own, with play, pause, stop, seek, its duration and position. Pause, play, stop and seek reach
// the sink at once, so that what it holds is held, played on or dropped. onFinished runs on the
// player's thread when the song has played to its end (not after stop).
class LocalAudioPlayer {
public:
    // nullptr when the file or bytes hold no playable audio. Only a regular file is opened (what
    // else stands at the path is refused unopened), and it is read as the song plays, never held
    // whole.
    static std::unique_ptr<LocalAudioPlayer> fromFile(const QString& path);
    static std::unique_ptr<LocalAudioPlayer> fromData(const QByteArray& data);
    ~LocalAudioPlayer();

    void setOnFinished(std::function<void()> fn);
    // False once stopped; after the song's end it does nothing (the end was announced).
    bool play();
    void pause();
    void stop();
    bool isPlaying() const { return m_playing; }
    double duration() const { return m_duration; }
    double currentTime() const;
    // Moves the song to seconds (kept within its duration); the decoding thread goes on from
    // there. False once the song has ended or been stopped.
    bool seek(double seconds);
    bool canSeek() const;
    // Scales what the player hands to the output: 0 silent to 1 as decoded.
    void setVolume(float volume);
    float volume() const { return m_volume; }

private:
    struct Decoder;
    explicit LocalAudioPlayer(std::unique_ptr<Decoder> decoder);
    void run();
    // The thread's side of a seek: the demuxer moves and the decoder forgets what it held.
    void applySeek();

    std::unique_ptr<Decoder> m_decoder;
    std::unique_ptr<platform::AudioSink> m_sink; // while the thread plays; under m_mutex
    double m_duration = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_onFinished;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<float> m_volume{1};
    // Frames handed to the sink, counted from the start of the song (a seek sets it to the place
    // asked for). The sink still holds the last of them, so the position comes from what the
    // sink has played since the clock's base: the start, the sink's opening or the last seek.
    std::atomic<qint64> m_framesPlayed{0};
    double m_clockBase = 0;       // under m_mutex: the song's time (s) at the base
    qint64 m_clockSinkFrames = 0; // under m_mutex: the sink's frames played at the base
    bool m_started = false;
    std::atomic<bool> m_ended{false};
    // Seeks asked for (under m_mutex) and the last one the thread carried out; samples decoded
    // before a seek was asked for are not counted as played.
    quint64 m_seekGeneration = 0;
    quint64 m_seekApplied = 0;
    double m_seekTarget = 0;
    double m_skipUntil = -1; // decoded sound before this time (s) is dropped after a seek
};
