#pragma once

#include "library/ManageAllMusic.h"

#include <QSet>
#include <QStringList>

// Gateway of the play-list table "playlist": one row per song entry of a list plus one list row
// with an empty path. A list exists while a row carries its name. Owner codes: 1 the user's own
// lists, 0 lists mirrored from the device library. The operations are class-level; an instance
// only holds a list of songs for its owner (MusicList).
class ManageMusicPlayList {
public:
    // The songs this instance holds; empty until set. The table operations never touch it.
    QList<ManageAllMusicPtr> MusicList() const { return m_musicList; }
    void setMusicList(const QList<ManageAllMusicPtr>& songs) { m_musicList = songs; }

    static bool CreateMusicListWithName(const QString& name);
    static bool IsCreated(const QString& name);
    static bool ReListName(const QString& newName, const QString& oldName);
    static bool DeleteMusicListByName(const QString& name);
    static bool AddMusic(const QString& path, const QString& listName, int owner);
    static bool DeleteMusic(const QString& path, const QString& listName);
    // Removes the entries whose path is the path or the hash (the path alone without a hash).
    static bool DeleteMusic(const QString& path, const QString& fileHash, const QString& listName);
    static bool MusicIdIsInPlaylist(const QString& path, const QString& listName);
    // The paths the list holds (the texts MusicIdIsInPlaylist finds).
    static QSet<QString> musicPathsOfList(const QString& listName);
    static bool deleteMusicBymusicPath(const QString& path);
    static int findMusicListInfoCountByListName(const QString& name);
    static int findMusicListOfflineSateByName(const QString& name);
    static bool updateMusicListOfflineStateByName(const QString& name, int state);
    // Distinct list names of the owner, in the order they first come back.
    static QStringList findAllMusicListByOwer(int owner);
    // The list's songs, newest entry first (the later insert first at equal times), each path once.
    static QList<ManageAllMusicPtr> findMusicListInfoByListName(const QString& name);
    static QList<ManageAllMusicPtr> findMusicListInfoByListName(const QString& name, int owner);
    // The all-music row of a song path, or nullptr.
    static ManageAllMusicPtr findMusicByMusicId(const QString& path);
    static QMap<QString, ManageAllMusicPtr> createAllMusic();
    static int findOwerByListName(const QString& name);
    static bool DeleteMusicIpodList();
    static bool isInArray(const QStringList& array, const QString& text);

private:
    static QList<ManageAllMusicPtr> songsOf(const QString& sql, const QVariantList& args, bool deleteOnlyWhenWritten);

    QList<ManageAllMusicPtr> m_musicList;
};
