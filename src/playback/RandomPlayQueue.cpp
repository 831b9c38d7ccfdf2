/*
 * Builds a shuffled copy of a song list and steps through it in a circle. No position is kept
 * between calls: nextSong and previousSong snapshot the list, find the given song with indexOf and
 * move one place from there. Changes to the list are made under m_songsLock.
 */
#include "playback/RandomPlayQueue.h"

#include "platform/Singleton.h"
#include "playback/PlayQueueMgr.h"
#include "playback/ShuffleOrder.h"

#include <QRandomGenerator>

std::shared_ptr<RandomPlayQueue> RandomPlayQueue::randomPlayQueue()
{
    return platform::Singleton<RandomPlayQueue>::shared();
}

void RandomPlayQueue::reset() { platform::Singleton<RandomPlayQueue>::reset(); }

void RandomPlayQueue::initRandomPlayQueue(const QList<SongInfoPtr>& songs)
{
    const auto queue = PlayQueueMgr::playQueueMgr()->curPlayQueue();
    const qint32 c = queue ? queue->curPlayIndex() : -1;

    QList<SongInfoPtr> order;
    for (const auto& s : songs) {
        if (s)
            order.append(s);
    }
    shuffleIntoOneCycle(order);
    // Without a current queue c is -1, which as quint32 is 4294967295 and fails this test, as does
    // any index when the order is empty.
    if (quint32(c) < quint32(order.size()))
        order.swapItemsAt(0, c);

    QMutexLocker lock(&m_songsLock);
    m_songs = order;
}

qint32 RandomPlayQueue::indexOf(const SongInfoPtr& song) const
{
    qint32 k = songInfoIndexForSongInfo(song);
    if (k < 0 && song)
        k = songInfoIndexForHash(song->strFileHash());
    if (k < 0 && song)
        k = songInfoIndexForSongName(song->fileName());
    return k;
}

SongInfoPtr RandomPlayQueue::nextSong(const SongInfoPtr& song) const
{
    const auto order = songs();
    if (order.isEmpty())
        return nullptr;
    const qint32 k = indexOf(song) + 1;
    return order[k >= order.size() || k < 0 ? 0 : k];
}

SongInfoPtr RandomPlayQueue::previousSong(const SongInfoPtr& song) const
{
    const auto order = songs();
    if (order.isEmpty())
        return nullptr;
    // Both the first entry (0 - 1 = -1) and an unknown song (-1 - 1 = -2) fall below zero and wrap
    // to the last entry.
    const qint32 k = indexOf(song) - 1;
    return order[k < 0 || k >= order.size() ? order.size() - 1 : k];
}

void RandomPlayQueue::addSong(const SongInfoPtr& song)
{
    if (!song)
        return;
    QMutexLocker lock(&m_songsLock);
    const quint32 n = quint32(m_songs.size());
    // With 3 songs the place is 0, 1 or 2; an empty list takes 0 without a modulo by zero.
    m_songs.insert(n ? QRandomGenerator::global()->generate() % n : 0, song);
}

void RandomPlayQueue::addSongArray(const QList<SongInfoPtr>& songs)
{
    for (const auto& s : songs)
        addSong(s);
}
