/*
 * Chooses the neighbouring song from the current index and the play mode, wrapping at both ends.
 * Random mode hands the choice to RandomPlayQueue, except that going forward a marked song right
 * behind the current one comes first. An unknown mode gives null.
 */
#include "playback/NormalPlayQueue.h"

#include "playback/RandomPlayQueue.h"

#include <algorithm>

// With 5 songs, 2 gives 3 and 4 gives 0.
qint32 NormalPlayQueue::wrappedNext(qint32 i) const { return i + 1 >= songCount() ? 0 : i + 1; }

SongInfoPtr NormalPlayQueue::nextSong(int mode, const SongInfoPtr& curSong, bool isManual)
{
    const qint32 i = curPlayIndex();
    switch (mode) {
    case 0: return songInfoForIndex(i < 0 ? 0 : wrappedNext(i));
    case 2:
        if (i < 0)
            return songInfoForIndex(0);
        // Repeat one stays on the song when it ends by itself; only the user's own skip moves on.
        return songInfoForIndex(isManual ? wrappedNext(i) : i);
    case 1:
        if (hasingPrioritySong()) {
            // Only the direct neighbour is looked at; with no current song (-1) that is index 0.
            const auto candidate = songInfoForIndex(i == songCount() - 1 ? 0 : i + 1);
            if (candidate && candidate->isPrioritySong())
                return candidate;
        }
        return RandomPlayQueue::randomPlayQueue()->nextSong(curSong);
    default: return nullptr;
    }
}

SongInfoPtr NormalPlayQueue::previousSong(int mode, const SongInfoPtr& curSong)
{
    switch (mode) {
    case 0:
    case 2: {
        const qint32 j = curPlayIndex() - 1;
        // From index 0, j is -1 and the last song is taken; the same happens when nothing is
        // current.
        return songInfoForIndex(j < 0 ? songCount() - 1 : j);
    }
    case 1: clearAllPriorityFlag(); return RandomPlayQueue::randomPlayQueue()->previousSong(curSong);
    default: return nullptr;
    }
}

void NormalPlayQueue::insertSongs(const QList<SongInfoPtr>& songs, qint32 index) { insertSongsAt(songs, index); }

bool NormalPlayQueue::hasingPrioritySong() const
{
    const auto snapshot = songs();
    return std::any_of(snapshot.begin(), snapshot.end(), [](const SongInfoPtr& s) { return s && s->isPrioritySong(); });
}

void NormalPlayQueue::clearAllPriorityFlag()
{
    for (const auto& s : songs()) {
        if (s)
            s->setIsPrioritySong(false);
    }
}
