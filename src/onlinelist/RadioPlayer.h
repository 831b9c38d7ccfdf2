#pragma once

#include "library/SongInfo.h"

#include <QImage>
#include <QList>
#include <QString>

// What the radio asks of the play queues and the engine when songs of a station arrive.
// Installed by the playback side; without one the songs are fetched but nothing plays.
class RadioPlayer {
public:
    virtual ~RadioPlayer() = default;
    // Adds the new songs to the station's shared song list (made when missing), replaces the
    // current queue by a radio queue of all songs of that list at the first new one, and gives it
    // the station's icon and name. Called on the reply's thread.
    virtual void buildRadioQueue(const QString& listName, const QList<SongInfoPtr>& newSongs, const QImage& icon,
                                 const QString& radioName) = 0;
    // Fills the radio history before the first new song, announces the new queue and plays the
    // song through the engine (one without an address ends at once and the next follows).
    virtual void playFirstNewSong(const QString& listName, const SongInfoPtr& first) = 0;
};
