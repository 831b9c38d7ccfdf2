#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

// Turns remote-control events into play controls, keeps the now-playing information in step
// with the song that plays, and gives remote controls the engine's position and seeking. The cover image comes from the
// singer-image lookup once there is one; until then the information carries title, artist and duration.
class DriveByWire {
public:
    static std::shared_ptr<DriveByWire> ShareInstance();
    // Drops the instance and its observer; for tests.
    static void reset();

    DriveByWire();
    ~DriveByWire();
    DriveByWire(const DriveByWire&) = delete;
    DriveByWire& operator=(const DriveByWire&) = delete;

    // Toggle gives play/pause, play only plays and pause only pauses; next and previous track
    // move on; others are ignored.
    void remoteControlReceivedWithEvent(int subtype);
    // On "PALY_STATE": a new or restored song renews the title; every state renews the status.
    void NotiPlayStateChange(const QVariantMap& info);
    // Replaces the now-playing information; nothing for a null title.
    void SetPlayViewTitle(const QString& title, const QImage& image);
};
