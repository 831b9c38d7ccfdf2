#pragma once

#include "playback/StoredSongList.h"

#include <QMutex>

// The recently played songs, newest first, at most 50, mirrored in "RecentPlayListTableV3".
// The engine adds from its play thread while screens delete from theirs: adds and deletes hold
// listLock around the list change and the statements.
class RecentPlayList : public StoredSongList {
public:
    static constexpr qint32 kMaxSongs = 50;
    // Item types: 0 a device-library song, 1 a song file, 2 an online song.
    static bool isLocalSong(qint32 itemType) { return itemType == 0 || itemType == 1; }

    static std::shared_ptr<RecentPlayList> recentPlayList();
    // The list when it is read already, else null at once: the first use reads its table and
    // waits for the database, behind the start-up's schema steps (seconds on a slow disk).
    static std::shared_ptr<RecentPlayList> ifLoaded();
    // Drops the instance; the next one loads the table again. For tests.
    static void reset();

    RecentPlayList();

    // Puts the song first (a known song moves; a new one may push the oldest out) and posts
    // "recent_play_list_change" on the calling thread when it answers YES.
    bool addRecentPlayItem(const SongInfoPtr& song, qint32 itemType);
    // Removes the entry of the song's URL (else hash) with its rows; posts nothing.
    bool delItem(const SongInfoPtr& song);
    // delItem for each song, their rows in one commit.
    void delItems(const QList<SongInfoPtr>& songs);
    void clearPlayList();
    // Deletes the row played longest ago (the lowest ID among equal times).
    bool delEarlierItemFromDB() const;
    // The online address of the first entry with that file hash that has one, else a null text.
    QString onlineAddressForHash(const QString& hash) const;

protected:
    qint32 fileTypeOf(const SongInfo& song) const override { return song.songType(); }
    qint32 storeTypeOf(qint32 fileType) const override { return fileType == 2 ? 1 : 2; }

private:
    // The entry that stands for the song: same URL, or same name and hash with one of the two
    // online and the other local. -1 when none.
    qint32 knownIndex(const SongInfo& song) const;
    bool addNewSong(const SongInfoPtr& song);
    bool moveKnownSong(qint32 index, const SongInfoPtr& song, qint32 itemType);
    // Takes the song's entry (by URL, else hash) out of the list alone; listLock held.
    void deleteEntryOf(const SongInfo& song);

    QMutex listLock;
};
