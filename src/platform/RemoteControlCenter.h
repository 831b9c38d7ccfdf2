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

    using Receiver = std::function<void(int subtype)>;
    using Listener = std::function<void()>;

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
    // Told after every change of the information or status; for the bus service.
    void addListener(Listener listener);

    // Forgets receiver, information and listeners; for tests.
    void reset();

private:
    void tellListeners();

    mutable std::mutex m_mutex;
    Receiver m_receiver;
    QVariantMap m_info;
    QString m_status = QStringLiteral("Stopped");
    std::vector<Listener> m_listeners;
};

} // namespace platform
