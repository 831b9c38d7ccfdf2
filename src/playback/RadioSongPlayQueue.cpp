/*
 * Steps through a station by play index: forward in the station's shared list, backward in the
 * queue's own songs. The two agree on positions because RadioQueuePlayer fills the queue from that
 * list. Neither step moves the index; the caller does.
 */
#include "playback/RadioSongPlayQueue.h"

#include "playback/CasualSongListArray.h"

SongInfoPtr RadioSongPlayQueue::nextSong(int, const SongInfoPtr&, bool)
{
    const auto station = curRadioSongList();
    const qint32 j = curPlayIndex() + 1;
    if (!station || j < 0 || j >= station->songCount())
        return nullptr;
    return station->songInfoForIndex(j);
}

SongInfoPtr RadioSongPlayQueue::previousSong(int, const SongInfoPtr&)
{
    const qint32 j = curPlayIndex() - 1;
    return j < 0 ? nullptr : songInfoForIndex(j);
}

void RadioSongPlayQueue::insertSongs(const QList<SongInfoPtr>& songs, qint32 index) { insertSongsAt(songs, index); }

std::optional<QList<SongInfoPtr>> RadioSongPlayQueue::historySongs(const SongInfoPtr& song) const
{
    // The search and the walk back use one copy, so k stays valid if the queue changes meanwhile.
    const auto snapshot = songs();
    const qint32 k = song ? qint32(snapshot.indexOf(song)) : -1;
    if (k < 0)
        return std::nullopt;
    QList<SongInfoPtr> history;
    // A song at index 7 gives 6, 5, 4, 3, 2; one at index 0 gives an empty list, not nullopt.
    for (qint32 i = k - 1; i >= 0 && history.size() < 5; --i)
        history.append(snapshot[i]);
    return history;
}

bool RadioSongPlayQueue::isHistorySong(const SongInfoPtr& song) const
{
    const qint32 k = songInfoIndexForSongInfo(song);
    return k >= 0 && k < curPlayIndex();
}

void RadioSongPlayQueue::deleteHistory()
{
    // With play index 3, songs 0 to 2 go and the index restarts at 0; qMax makes a negative index
    // remove nothing.
    deleteSongArray(songs().mid(0, qMax(0, curPlayIndex())));
    setCurPlayIndex(0);
}

void RadioSongPlayQueue::deleteArray(const QList<SongInfoPtr>& list)
{
    deleteSongArray(list);
    setCurPlayIndex(0);
}

void RadioSongPlayQueue::setCurSongList(const QString& name)
{
    setCurRadioSongList(CasualSongListArray::casualSongListArray()->songListForName(name));
}

CasualSongListPtr RadioSongPlayQueue::curRadioSongList() const
{
    // The lock guards the pointer, not the list's contents, which other holders share.
    QMutexLocker lock(&m_radioLock);
    return m_curRadioSongList;
}

void RadioSongPlayQueue::setCurRadioSongList(const CasualSongListPtr& list)
{
    QMutexLocker lock(&m_radioLock);
    m_curRadioSongList = list;
}

QString RadioSongPlayQueue::curRadioName() const
{
    QMutexLocker lock(&m_radioLock);
    return m_curRadioName;
}

void RadioSongPlayQueue::setCurRadioName(const QString& name)
{
    QMutexLocker lock(&m_radioLock);
    m_curRadioName = name;
}
