/*
 * Keeps the favourites in memory and their table in step. A single add or delete writes the
 * database first and touches the list only when that succeeded. Songs are recognised by URL, hash
 * and file name, since a local copy may have no URL. The change notice comes from
 * endChangeFavorItem, so edits need the begin and end calls around them for it to be posted.
 */
#include "playback/MyFavorPlayList.h"

#include "foundation/MXCommonTools.h"
#include "library/DataPersistenceFactory.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"

std::shared_ptr<MyFavorPlayList> MyFavorPlayList::myFavorPlayList()
{
    return platform::Singleton<MyFavorPlayList>::shared();
}

std::shared_ptr<MyFavorPlayList> MyFavorPlayList::ifLoaded() { return platform::Singleton<MyFavorPlayList>::currentIfFree(); }

void MyFavorPlayList::reset() { platform::Singleton<MyFavorPlayList>::reset(); }

MyFavorPlayList::MyFavorPlayList()
    : StoredSongList(QStringLiteral("MyFavor"), QStringLiteral("AddedTime"), 0)
{
    openTable();
}

bool MyFavorPlayList::isFavorItemExist(const SongInfoPtr& song) const
{
    if (!song)
        return false;
    const QString url = song->songURL();
    // Without a URL the file name alone decides; the hash is not compared.
    if (url.isEmpty() && songIndexForFileName(song->fileName()) >= 0)
        return true;
    if (indexForSongURL(url) >= 0)
        return true;
    // From here a match needs both the name and the hash in the list.
    if (songIndexForFileName(song->fileName()) < 0)
        return false;
    const SongInfoPtr entry = songInfoForIndex(songInfoIndexForHash(song->strFileHash()));
    if (!entry)
        return false;
    // Two http songs reaching this point have different URLs and stay apart; a local path against
    // an http entry counts as the same song.
    return entry->songURL().isEmpty() || !(isHttp(entry->songURL()) && isHttp(url));
}

bool MyFavorPlayList::addFavorItem(const SongInfoPtr& song)
{
    if (!addItemToDB(song))
        return false;
    addSongAtFront(MXCommonTools::cloneSongInfo(song.get()));
    return true;
}

bool MyFavorPlayList::delFavorItem(const SongInfoPtr& song)
{
    if (!song || !delItemFromDBHash(song))
        return false;
    deleteEntryOf(*song);
    return true;
}

void MyFavorPlayList::delFavorItems(const QList<SongInfoPtr>& songs)
{
    deleteSongsTogether(songs, [this](const SongInfoPtr& song) { return delItemFromDBHash(song); }, true);
}

void MyFavorPlayList::deleteEntryOf(const SongInfo& song)
{
    // Each key is tried only when the one before found nothing, so one entry at most is picked.
    qint32 k = indexForSongURL(song.songURL());
    if (k < 0)
        k = songInfoIndexForHash(song.strFileHash());
    if (k < 0)
        k = songIndexForFileName(song.fileName());
    deleteSongAtIndex(k);
}

bool MyFavorPlayList::delItemFromDBHash(const SongInfoPtr& song) const
{
    if (!song)
        return false;
    const auto db = DataPersistenceFactory::dataPersistence();
    const QString url = song->songURL().isNull() ? QStringLiteral("") : song->songURL();
    const QString hash = song->strFileHash();
    if (!url.isEmpty() || !hash.isEmpty()) {
        // An empty URL or hash matches no row: it would take every song that lacks one.
        return db->executeUpdate(
            QStringLiteral("DELETE FROM %1 WHERE (SongURL = ? AND SongURL <> '') OR (FileHash = ? AND FileHash <> '')")
                .arg(table()),
            {url, hash.isNull() ? QStringLiteral("") : hash});
    }
    // Several rows can share a title; MIN(ID) limits the delete to the one with the lowest ID.
    return db->executeUpdate(
        QStringLiteral("DELETE FROM %1 WHERE ID = (SELECT MIN(ID) FROM %1 WHERE SongURL = '' AND FileHash = '' "
                       "AND FileName = ?)")
            .arg(table()),
        {song->musictitle().isNull() ? QStringLiteral("") : song->musictitle()});
}

void MyFavorPlayList::endChangeFavorItem()
{
    // The exchange reads and clears the flag in one step, so an end without a begin, or a second
    // end, posts nothing.
    if (m_isChanging.exchange(false))
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("my_favor_list_change"));
}
