#pragma once

#include "onlinelist/RadioPlayer.h"
#include "playback/RadioSongPlayQueue.h"

#include <QMap>

#include <memory>
#include <mutex>

// Plays a radio station's songs as they arrive: keeps them in the station's list, makes the radio
// queue current and starts the first new song through the engine. Runs on the reply's thread,
// once the play controls are done asking for the song before them (StationAsks); the queue is
// replaced and dressed, and the first new song started, on the main thread, which the caller
// waits for.
class RadioQueuePlayer : public RadioPlayer {
public:
    // Makes a player the radio's, lets the icon loader ask whether the radio queue plays and
    // hand it the stations whose icons arrive, and lets the play controls find the playing
    // station.
    static void install();
    // Undoes install; for tests.
    static void uninstall();

    void buildRadioQueue(const QString& listName, const QList<SongInfoPtr>& newSongs, const QImage& icon,
                         const QString& radioName) override;
    void playFirstNewSong(const QString& listName, const SongInfoPtr& first) override;

private:
    // A song without an address ends after 1 s and the play controls move on.
    static void playSong(const SongInfoPtr& song);

    std::mutex m_lock;
    // The queue built for each station's last reply, until its first new song plays.
    QMap<QString, std::shared_ptr<RadioSongPlayQueue>> m_built;
};
