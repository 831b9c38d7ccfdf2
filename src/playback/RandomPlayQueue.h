#pragma once

#include "playback/AppSongList.h"

// The process-wide shuffled order of the normal queue's songs that random play walks through,
// wrapping at both ends so that every song plays once before any repeats.
class RandomPlayQueue : public AppSongList {
public:
    static std::shared_ptr<RandomPlayQueue> randomPlayQueue();
    // Drops the instance; for tests.
    static void reset();

    // Takes the songs in a new order in which every song has left its place (one cycle), then
    // exchanges the first entry with the one at the current queue's play index.
    void initRandomPlayQueue(const QList<SongInfoPtr>& songs);
    // The song after / before the given one (found by identity, else hash, else file name);
    // a song not in the order gives the first / last song; an empty order gives nullptr.
    SongInfoPtr nextSong(const SongInfoPtr& song) const;
    SongInfoPtr previousSong(const SongInfoPtr& song) const;
    // Inserts the song at a random place, never behind the last entry.
    void addSong(const SongInfoPtr& song);
    void addSongArray(const QList<SongInfoPtr>& songs);

private:
    qint32 indexOf(const SongInfoPtr& song) const;
};
