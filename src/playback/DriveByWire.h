#pragma once

#include "playback/NowPlayingCoverLookup.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

#include <memory>

// Turns remote-control events into play controls, keeps the now-playing information in step
// with the song that plays, and gives remote controls the engine's position and seeking. A new
// song's information carries title, artist and duration at once, and its cover once the installed
// cover lookup has found the singer's picture.
class DriveByWire : public std::enable_shared_from_this<DriveByWire> {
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
    // On "PALY_STATE": a new or restored song renews the title and asks for its cover, the
    // pending ask cancelled; every state renews the status.
    void NotiPlayStateChange(const QVariantMap& info);
    // The cover lookup's answer: the pending lookup's picture, decoded off the main thread, goes
    // into the information with the title of the queue's song. Main thread.
    void SongImageLogicThread(const NowPlayingCoverLookup::Request& request, const QString& image, int error);
    // Replaces the now-playing information; nothing for a null title.
    void SetPlayViewTitle(const QString& title, const QImage& image);

private:
    // Main thread.
    void requestCover();

    NowPlayingCoverLookup::Request m_songImageThread; // the pending cover lookup; main thread only
};
