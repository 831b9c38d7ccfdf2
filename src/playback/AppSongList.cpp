/*
 * Keeps an ordered list of shared song records and an image behind one mutex. Changes to the list
 * lock it for the edit, while lookups search what songs() returns and answer with an index, or -1
 * when nothing matches. The additions drop null records. Deletion comes in two kinds: by position
 * or first match, and in one pass that removes every match.
 */
#include "playback/AppSongList.h"

#include "foundation/MXCommonTools.h"

#include <QSet>

#include <algorithm>

namespace {

template <typename Pred> qint32 firstIndex(const QList<SongInfoPtr>& songs, Pred pred)
{
    // The lowest matching index wins, so of duplicates the first is found.
    for (qsizetype i = 0; i < songs.size(); ++i) {
        if (songs[i] && pred(*songs[i]))
            return qint32(i);
    }
    return -1;
}

} // namespace

void AppSongList::clearAllSongs()
{
    QMutexLocker lock(&m_songsLock);
    m_songs.clear();
}

void AppSongList::addSongs(const QList<SongInfoPtr>& songs)
{
    QMutexLocker lock(&m_songsLock);
    for (const auto& s : songs) {
        if (s)
            m_songs.append(s);
    }
}

void AppSongList::addSong(const SongInfoPtr& song)
{
    if (!song)
        return;
    QMutexLocker lock(&m_songsLock);
    m_songs.append(song);
}

void AppSongList::addSongAtFront(const SongInfoPtr& song)
{
    if (!song)
        return;
    QMutexLocker lock(&m_songsLock);
    m_songs.prepend(song);
}

void AppSongList::insertSongsAt(const QList<SongInfoPtr>& songs, qint32 index)
{
    QMutexLocker lock(&m_songsLock);
    // An index equal to the size is accepted and appends.
    if (index < 0 || index > m_songs.size())
        return;
    for (const auto& s : songs) {
        // The index advances only past inserted songs, which keeps the batch in order: x and y put
        // at 1 into a, b give a, x, y, b.
        if (s)
            m_songs.insert(index++, s);
    }
}

void AppSongList::deleteSongAtIndex(qint32 index)
{
    QMutexLocker lock(&m_songsLock);
    // The range check also absorbs the -1 of a failed lookup, which the batch deletions below pass
    // in unchecked.
    if (index >= 0 && index < m_songs.size())
        m_songs.removeAt(index);
}

void AppSongList::deleteSong(const SongInfoPtr& song)
{
    QMutexLocker lock(&m_songsLock);
    m_songs.removeAll(song);
}

void AppSongList::deleteSongArray(const QList<SongInfoPtr>& songs)
{
    // The records are looked up in a set: a look through the whole batch for each entry of the
    // list took seconds when thousands of songs left a list of as many.
    QSet<const SongInfo*> doomed;
    doomed.reserve(songs.size());
    // Matching is by the record's address, so a different record with the same URL stays. The raw
    // pointers remain valid because the caller's batch holds the records.
    for (const SongInfoPtr& s : songs)
        doomed.insert(s.get());
    QMutexLocker lock(&m_songsLock);
    m_songs.removeIf([&](const SongInfoPtr& s) { return doomed.contains(s.get()); });
}

void AppSongList::deleteSongArrayBySongURL(const QList<SongInfoPtr>& songs)
{
    // Each song in the batch removes at most one entry, the first with its URL: a batch of one a
    // takes a, a, b to a, b. No lock is held across the loop, since deleteSongAtIndex takes it.
    for (const auto& s : songs) {
        if (s)
            deleteSongAtIndex(songInfoIndexForURL(s->songURL()));
    }
}

void AppSongList::deleteSongArrayBySongName(const QList<SongInfoPtr>& songs)
{
    for (const auto& s : songs) {
        if (s)
            deleteSongAtIndex(songInfoIndexForSongName(s->fileName()));
    }
}

void AppSongList::deleteSongsBySongURL(const QString& url)
{
    QMutexLocker lock(&m_songsLock);
    m_songs.removeIf([&](const SongInfoPtr& s) {
        const QString own = s ? s->songURL() : QString();
        // Qt compares a null string equal to an empty one, so without the null test an empty url
        // would remove the songs that have none.
        return !own.isNull() && own == url;
    });
}

void AppSongList::deleteSongsBySongURLs(const QSet<QString>& urls)
{
    if (urls.isEmpty())
        return;
    QMutexLocker lock(&m_songsLock);
    m_songs.removeIf([&](const SongInfoPtr& s) {
        const QString own = s ? s->songURL() : QString();
        return !own.isNull() && urls.contains(own);
    });
}

QImage AppSongList::image() const
{
    QMutexLocker lock(&m_songsLock);
    return m_image;
}

void AppSongList::setImage(const QImage& image)
{
    QMutexLocker lock(&m_songsLock);
    m_image = image;
}

SongInfoPtr AppSongList::songInfoForIndex(qint32 index) const
{
    // The range check and the read use the same copy, so a list that shrinks meanwhile cannot put
    // the index out of range. An index of -1 gives null, which songInfoForURL relies on.
    const auto snapshot = songs();
    return index >= 0 && index < snapshot.size() ? snapshot[index] : nullptr;
}

qint32 AppSongList::songInfoIndexForSongInfo(const SongInfoPtr& song) const
{
    if (!song)
        return -1;
    return qint32(songs().indexOf(song));
}

SongInfoPtr AppSongList::songInfoForURL(const QString& url) const { return songInfoForIndex(songInfoIndexForURL(url)); }

qint32 AppSongList::songInfoIndexForURL(const QString& url) const
{
    if (url.isNull())
        return -1;
    return firstIndex(songs(), [&](const SongInfo& s) {
        const QString own = s.songURL();
        return !own.isNull() && own == url;
    });
}

qint32 AppSongList::songInfoIndexForHash(const QString& hash) const
{
    if (hash.isEmpty())
        return -1;
    return firstIndex(songs(), [&](const SongInfo& s) { return MXCommonTools::isHashEqual(s.strFileHash(), hash); });
}

qint32 AppSongList::songInfoIndexForSongName(const QString& name) const
{
    if (name.isNull())
        return -1;
    return firstIndex(songs(), [&](const SongInfo& s) {
        const QString own = s.fileName();
        return !own.isNull() && own == name;
    });
}
