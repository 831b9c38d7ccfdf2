/*
 * Keeps the recently played songs in a list and a database table; for adds and single deletes the
 * table changes first and the list follows if that succeeded. addRecentPlayItem looks the song up
 * with knownIndex, then either inserts it or moves it to the front. The lookup and the change
 * share one hold of listLock, and the change notice is posted after the lock is released.
 */
#include "playback/RecentPlayList.h"

#include "foundation/MXCommonTools.h"
#include "library/DataPersistenceFactory.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"

std::shared_ptr<RecentPlayList> RecentPlayList::recentPlayList()
{
    return platform::Singleton<RecentPlayList>::shared();
}

std::shared_ptr<RecentPlayList> RecentPlayList::ifLoaded() { return platform::Singleton<RecentPlayList>::currentIfFree(); }

void RecentPlayList::reset() { platform::Singleton<RecentPlayList>::reset(); }

RecentPlayList::RecentPlayList()
    : StoredSongList(QStringLiteral("RecentPlayListTableV3"), QStringLiteral("LastPlayTime"), -1)
{
    openTable();
}

qint32 RecentPlayList::knownIndex(const SongInfo& song) const
{
    const qint32 k = indexForSongURL(song.songURL());
    if (k >= 0 || songIndexForFileName(song.fileName()) < 0)
        return k;
    // Reached when the URL is unknown but a song of that file name is listed; the hash then has to
    // match too. A listed http entry and a local song with its name and hash count as one, two
    // local copies at different paths do not.
    const SongInfoPtr byHash = songInfoForIndex(songInfoIndexForHash(song.strFileHash()));
    if (!byHash)
        return -1;
    // A file name match alone never counts; one copy online and one local is the same song.
    return isHttp(byHash->songURL()) != isHttp(song.songURL()) ? songInfoIndexForSongInfo(byHash) : -1;
}

bool RecentPlayList::addNewSong(const SongInfoPtr& song)
{
    const qint32 n = songCount();
    // At 50 entries the oldest row goes first, then list entry 49, the last of a newest-first
    // list.
    if (n >= kMaxSongs) {
        if (!delEarlierItemFromDB())
            return false;
        deleteSongAtIndex(n - 1);
    }
    if (!addItemToDB(song))
        return false;
    addSongAtFront(MXCommonTools::cloneSongInfo(song.get()));
    return true;
}

bool RecentPlayList::moveKnownSong(qint32 k, const SongInfoPtr& song, qint32 itemType)
{
    const SongInfoPtr entry = songInfoForIndex(k);
    // An online entry (type 2) played as a local song (0 or 1) takes the new type and duration
    // before its row is deleted.
    if (!isLocalSong(entry->songType()) && isLocalSong(itemType)) {
        entry->setSongType(itemType);
        entry->setDuration(song->duration());
    }
    // The list follows only what the table did, so the two never tell different stories.
    if (!delItemFromDB(entry) || !addItemToDB(song))
        return false;
    deleteSong(entry);
    addSongAtFront(MXCommonTools::cloneSongInfo(song.get()));
    return true;
}

bool RecentPlayList::addRecentPlayItem(const SongInfoPtr& song, qint32 itemType)
{
    if (!song)
        return false;
    bool added = false;
    {
        QMutexLocker lock(&listLock);
        const qint32 k = knownIndex(*song);
        added = k < 0 ? addNewSong(song) : moveKnownSong(k, song, itemType);
    }
    // Posted with listLock free: an observer that calls delItem on this thread would deadlock if
    // the non-recursive mutex were still held.
    if (added)
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("recent_play_list_change"));
    return added;
}

bool RecentPlayList::delItem(const SongInfoPtr& song)
{
    if (!song)
        return false;
    QMutexLocker lock(&listLock);
    if (!delItemFromDB(song))
        return false;
    deleteEntryOf(*song);
    return true;
}

void RecentPlayList::delItems(const QList<SongInfoPtr>& songs)
{
    QMutexLocker lock(&listLock);
    // Calls delItemFromDB rather than delItem, which would lock listLock again and deadlock.
    deleteSongsTogether(songs, [this](const SongInfoPtr& song) { return delItemFromDB(song); }, false);
}

void RecentPlayList::deleteEntryOf(const SongInfo& song)
{
    qint32 k = indexForSongURL(song.songURL());
    if (k < 0)
        k = songInfoIndexForHash(song.strFileHash());
    deleteSongAtIndex(k);
}

void RecentPlayList::clearPlayList()
{
    if (!delAllItemFromDB())
        return;
    {
        QMutexLocker lock(&listLock);
        clearAllSongs();
    }
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("recent_play_list_change"));
}

bool RecentPlayList::delEarlierItemFromDB() const
{
    // The innermost query finds the smallest time, the middle one the lowest ID with it: of (ID 4,
    // time 100), (ID 7, time 100) and (ID 2, time 300), row 4 goes.
    return DataPersistenceFactory::dataPersistence()->executeUpdate(
        QStringLiteral("DELETE FROM %1 WHERE ID = (SELECT MIN(ID) FROM %1 WHERE LastPlayTime = (SELECT "
                       "MIN(LastPlayTime) FROM %1))")
            .arg(table()));
}

QString RecentPlayList::onlineAddressForHash(const QString& hash) const
{
    // Without this, an empty hash would match online entries that have none.
    if (hash.isEmpty())
        return {};
    for (const SongInfoPtr& entry : songs())
        if (entry->strFileHash().compare(hash, Qt::CaseInsensitive) == 0 && isHttp(entry->songURL()))
            return entry->songURL();
    return {};
}
