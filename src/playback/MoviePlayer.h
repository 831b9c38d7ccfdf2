#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

// A player of one music video (a file path or an http address): pictures as images for a view,
// sound to the audio output. Its events reach the listeners on the main thread; the calls are
// made on the main thread.
class MoviePlayer {
public:
    enum class State { Stopped, Playing, Paused };
    enum class FinishReason { Ended = 0, PlaybackError = 1, UserExited = 2 };

    struct Listener {
        std::function<void()> readyToPlay;                 // media types known, before the first picture
        std::function<void(const QImage&)> frameShown;     // a new picture is due on screen
        std::function<void(State)> stateChanged;           // playing or paused
        std::function<void(FinishReason)> finished;        // the end, an error, or stop()
    };

    // One entry of the access log: what the player has read of an address it opened.
    struct AccessLogEvent {
        qint64 numberOfBytesTransferred = 0;
        double segmentsDownloadedDuration = 0; // seconds of media in those bytes
    };

    using Factory = std::function<std::unique_ptr<MoviePlayer>()>;

    virtual ~MoviePlayer() = default;

    virtual void setListener(Listener listener) = 0;
    // Opens the address and starts playing.
    virtual void play(const QString& address) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Ends playback; finished is told with UserExited unless the video already finished.
    virtual void stop() = 0;
    virtual State state() const = 0;
    // Seconds; 0 before the first sound or picture.
    virtual double currentPlaybackTime() const = 0;
    virtual void setCurrentPlaybackTime(double seconds) = 0;
    // Seconds, 0 while unknown.
    virtual double duration() const = 0;
    // One event per address opened so far; empty until the address is open.
    virtual std::vector<AccessLogEvent> accessLog() const = 0;

    // The player the screens get (FFmpeg decoding by default); tests may put another behind it.
    static std::unique_ptr<MoviePlayer> create();
    static void setFactory(Factory factory);
    // The length of a video in seconds as its container states it, or -1; blocks (any thread).
    // A stop asked for ends the read at once, however long the address takes to answer (-1).
    static double probeDuration(const QString& address, std::stop_token stop = {});
};
