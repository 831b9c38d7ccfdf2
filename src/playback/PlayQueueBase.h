#pragma once

#include "playback/AppSongList.h"

#include <memory>

// A play queue: answers which song comes next or before; it never starts playback. The mode is
// the engine's play mode (0 list loop, 1 random, 2 repeat one).
class PlayQueueBase : public AppSongList {
public:
    enum Type { TypeNone = -1, TypeNormal = 0, TypeRadio = 1 };

    virtual SongInfoPtr nextSong(int mode, const SongInfoPtr& curSong, bool isManual);
    virtual SongInfoPtr previousSong(int mode, const SongInfoPtr& curSong);
    virtual qint32 queueType() const { return TypeNone; }
    virtual void insertSongs(const QList<SongInfoPtr>&, qint32) {}
};

using PlayQueuePtr = std::shared_ptr<PlayQueueBase>;
