#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

namespace platform {

class MprisPlayerAdaptor;

// Puts the remote control on a D-Bus session bus as an MPRIS 2 media player: the player's
// methods become remote-control events, its metadata is the now-playing information, and its
// position, seeking and volume go through the centre's transport.
class MprisService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.mubixHD";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    explicit MprisService(QObject* parent = nullptr);
    ~MprisService() override;

    // Registers on the bus; false when no bus is there or the name is taken.
    bool start(const QDBusConnection& bus = QDBusConnection::sessionBus());
    void stop();

private:
    void announceChanges();
    // The Seeked signal: the song jumped to seconds.
    void announceSeek(double seconds);

    QDBusConnection m_bus;
    MprisPlayerAdaptor* m_player = nullptr;
    bool m_registered = false;
    bool m_listening = false;
    // Listeners of the centre outlive a stopped service; they check this first.
    std::shared_ptr<bool> m_alive;
};

} // namespace platform
