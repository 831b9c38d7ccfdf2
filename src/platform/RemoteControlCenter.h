#pragma once

#include <QVariantMap>

#include <functional>
#include <mutex>
#include <vector>

namespace platform {

// Remote-control events (headset buttons, desktop media keys, MPRIS clients) and the now-playing
// information shown for them. Events go to the one receiver that holds the first-responder
// place; with no receiver they are dropped.
class RemoteControlCenter {
public:
    // Subtypes of a remote-control event.
    enum Command { Play = 100, Pause = 101, Stop = 102, TogglePlayPause = 103, NextTrack = 104, PreviousTrack = 105 };

    // Now-playing keys.
    static constexpr const char* kTitle = "title";       // QString
    static constexpr const char* kArtist = "artist";     // QString
    static constexpr const char* kDuration = "duration"; // int, seconds
    static constexpr const char* kArtwork = "artwork";   // QImage
    static constexpr const char* kTrackId = "trackId";   // QString, the same for a song every time

    using Receiver = std::function<void(int subtype)>;
    using Listener = std::function<void()>;
    using SeekListener = std::function<void(double seconds)>;

    // Where the song that plays stands, and how to move it; installed by the player. Each part
    // may be left empty: the position is then 0 and the song cannot seek.
    struct Transport {
        std::function<double()> position; // seconds into the song
        std::function<bool()> canSeek;
        std::function<void(double seconds)> seek; // within the song
        std::function<double()> volume;           // 0 to 1
        std::function<void(double)> setVolume;
    };

    static std::shared_ptr<RemoteControlCenter> defaultCenter();

    // Takes the first-responder place (nullptr gives it up).
    void setReceiver(Receiver receiver);
    bool hasReceiver() const;
    // Delivers one event on the calling thread.
    void receive(int subtype);

    // Replaces the whole information.
    void setNowPlayingInfo(const QVariantMap& info);
    QVariantMap nowPlayingInfo() const;
    // "Playing", "Paused" or "Stopped".
    void setPlaybackStatus(const QString& status);
    QString playbackStatus() const;
    // The status becomes "Stopped" and stays so while the player reports the song paused, until
    // another status (it plays, or ends) comes: the player has no stop of its own, only a pause.
    void holdStopped();
    // Told after every change of the information or status; for the bus service.
    void addListener(Listener listener);

    void setTransport(Transport transport);
    double position() const;
    bool canSeek() const;
    // Moves the song to seconds, kept within its duration (0 to the now-playing duration); false
    // when it cannot seek. Seek listeners hear where it went.
    bool seekTo(double seconds);
    double volume() const;
    void setVolume(double volume);
    void addSeekListener(SeekListener listener);
    // Tells the seek listeners that the song jumped to seconds by other means than seekTo (the
    // application's own position controls).
    void announceSeek(double seconds);

    // Forgets receiver, information, transport and listeners; for tests.
    void reset();

private:
    void tellListeners();

    mutable std::mutex m_mutex;
    Receiver m_receiver;
    QVariantMap m_info;
    QString m_status = QStringLiteral("Stopped");
    bool m_holdStopped = false;
    std::vector<Listener> m_listeners;
    Transport m_transport;
    std::vector<SeekListener> m_seekListeners;
};

} // namespace platform
