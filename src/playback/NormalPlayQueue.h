#pragma once

#include "playback/PlayQueueBase.h"

// The queue of a list that the user chose, with play-next songs marked by isPrioritySong.
class NormalPlayQueue : public PlayQueueBase {
public:
    SongInfoPtr nextSong(int mode, const SongInfoPtr& curSong, bool isManual) override;
    // Going back in random mode cancels every play-next mark.
    SongInfoPtr previousSong(int mode, const SongInfoPtr& curSong) override;
    qint32 queueType() const override { return TypeNormal; }
    void insertSongs(const QList<SongInfoPtr>& songs, qint32 index) override;

    bool hasingPrioritySong() const;
    void clearAllPriorityFlag();

private:
    // The index after i, wrapping to 0 after the last.
    qint32 wrappedNext(qint32 i) const;
};
