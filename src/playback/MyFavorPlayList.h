#pragma once

#include "playback/StoredSongList.h"

#include <atomic>

// The user's favourites, the most recently added first, mirrored in the table "MyFavor".
class MyFavorPlayList : public StoredSongList {
public:
    static std::shared_ptr<MyFavorPlayList> myFavorPlayList();
    // The list when it is read already, else null at once: the first use reads its table and
    // waits for the database, behind the start-up's schema steps (seconds on a slow disk).
    static std::shared_ptr<MyFavorPlayList> ifLoaded();
    // Drops the instance; the next one loads the table again. For tests.
    static void reset();

    MyFavorPlayList();

    // Matches a local copy against an online song of the same name and hash, never two online
    // songs with different URLs.
    bool isFavorItemExist(const SongInfoPtr& song) const;
    // Adds a copy in front; the caller asks isFavorItemExist first.
    bool addFavorItem(const SongInfoPtr& song);
    bool delFavorItem(const SongInfoPtr& song);
    // delFavorItem for each song, their rows in one commit.
    void delFavorItems(const QList<SongInfoPtr>& songs);
    bool delFavorItemForURL(const SongInfoPtr& song) { return delFavorItem(song); }
    // Deletes the rows of the song's URL or, when it has one, of its hash; a song with neither
    // loses only its own row (by title).
    bool delItemFromDBHash(const SongInfoPtr& song) const;

    // A batch of changes between the two posts one "my_favor_list_change".
    void beginChangeFavorItem() { m_isChanging = true; }
    void endChangeFavorItem();

protected:
    qint32 fileTypeOf(const SongInfo& song) const override { return song.storeType(); }
    qint32 storeTypeOf(qint32 fileType) const override { return fileType; }

private:
    // Takes the song's entry (by URL, else hash, else file name) out of the list alone.
    void deleteEntryOf(const SongInfo& song);

    std::atomic<bool> m_isChanging{false};
};
