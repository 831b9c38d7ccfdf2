#pragma once

#include "library/MusicInfo.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ResultSet;
class SqliteConnection;
class ManageAllMusic;
using ManageAllMusicPtr = std::shared_ptr<ManageAllMusic>;

// Gateway of the all-music table "allmusic", one row for every song the local library knows,
// and its row object. The class-level operations keep no state; every value from outside goes
// into its statement as a bound parameter, column names given by callers must be columns of the
// table (others answer as "no row"). Lookups return nullptr, listings empty lists when nothing
// matches or a statement fails.
class ManageAllMusic {
public:
    // Origin codes (column musicattribution).
    enum Origin { OriginDevice = 0, OriginProgramFile = 1, OriginOnlineRef = 2, OriginOffline = 3 };

    // The values of a new row.
    struct NewRow {
        QString musicName, singer, albumName, musicPath, musicHash;
        double musicTime = 0;
        int musicAttribution = 0;
        double fileSize = 0;
        int bitRate = 0;
        double mp3FileSize = 0, m4aFileSize = 0;
        QDateTime modifiedDate; // null: the insert takes the current time
        QString superMp3Hash;
        double superMp3FileSize = 0;

        // The row of a library song at the given path, with an empty hash.
        static NewRow ofSong(const MusicInfo& m, const QString& path, int origin, const QDateTime& modified);
    };

    ManageAllMusic(const QString& musicName, const QString& singer, const QString& albumName, const QString& musicPath,
                   const QString& musicHash, qint32 musicId, double musicTime, qint32 musicAttribution, double fileSize,
                   qint32 bitRate, double mp3FileSize, double m4aFileSize, const QString& superHash, double superSize);

    QString MusicName() const { return m_musicname; }
    QString Singer() const { return m_singer; }
    QString AlbumName() const { return m_albumname; }
    QString MusicPath() const { return m_musicpath; }
    QString MusicHash() const { return m_musichash; }
    qint32 MusicID() const { return m_musicid; }
    double MusicTime() const { return m_musictime; }
    qint32 MusicAttribution() const { return m_musicattribution; }
    double FileSize() const { return m_filesize; }
    qint32 BitRate() const { return m_bitrate; }
    double Mp3FileSize() const { return m_mp3Filesize; }
    double M4aFileSize() const { return m_m4aFilesize; }
    QString superHash() const { return m_superHash; }
    double superSize() const { return m_superSize; }
    void setMusicName(const QString& name) { m_musicname = name; }

    static QString allmusicTableName();
    // The statement text with the all-music table's name for %1.
    static QString allMusicSql(const char* text);
    // Creates the table with the columns up to AddedTime (the prepared database file brings the
    // table; the two high-quality columns come with the schema steps). False when it exists.
    static bool createAllmusicTable();
    // "singer - name", or the name alone when the singer is missing, empty or "(null)".
    static QString displayTitle(const QString& singer, const QString& songName);
    static bool isColumn(const QString& name);

    // --- single-row lookups ---
    static MusicInfoPtr createMusicInfoByPath(const QString& path);
    static MusicInfoPtr createMusicInfoKey(const QString& column, const QString& value);
    static MusicInfoPtr createLocalMusicByHash(const QString& hash);
    static MusicInfoPtr createLocalMusicByName(const QString& name);
    static MusicInfoPtr createShareSongByName(const QString& name);
    static MusicInfoPtr createOfflineMusicByName(const QString& name);
    static qint32 findMusicIDbyPath(const QString& path); // -1 when no row
    // The row of the id; without one, an alert "Can not find!" and null.
    static ManageAllMusicPtr find(qint32 musicId);

    // --- existence tests ---
    static bool isLocalMusicExistByHash(const QString& hash);
    static bool isOfflineMusicExistByHash(const QString& hash);
    static bool isLocalMusicExistByHash(const QString& hash, const QString& path);
    static bool isLocalMusicExistByPath(const QString& path);
    static bool isiPodMusicExistByPath(const QString& path);
    static bool isLocalMusicExistByFileName(const QString& name);
    static bool isLocalMusicExist(const QString& name);
    static bool isLocalMusicExistByLikeName(const QString& tail);
    static bool isMusicExist(const QString& column, const QString& value);

    // --- counts ---
    static int count();
    static int iPodcount();
    static int findMusicCountByOwer(int code);
    static int findDownLoadedMusicCount();
    static int findCountBySinger();
    static int MuID();

    // --- inserts, updates, deletes ---
    static bool createWithMusicName(const NewRow& row);
    static bool addMusicWithTransaction(const NewRow& row);
    // The insert on a connection the caller already holds inside a transaction.
    static bool insertOn(SqliteConnection& connection, const NewRow& row);
    // The row of a song file the program placed, in place of every row of a song file that names
    // the same file: the same path, or the same place in the song folder under an earlier home
    // (which the listings take for the file of the current home). On a connection inside the
    // caller's transaction; replaceSongFile in a transaction of its own.
    static bool replaceSongFileOn(SqliteConnection& connection, const NewRow& row);
    static bool replaceSongFile(const NewRow& row);
    // The rows of many songs (each at its file URL, added now, with an empty hash) on a
    // connection inside the caller's transaction, in order, until stopped() says so; a row that
    // fails is logged and left out. Returns the rows written.
    static int insertSongsOn(SqliteConnection& connection, const QList<MusicInfoPtr>& songs, int origin,
                             const std::function<bool()>& stopped);
    static bool upDataMusicName(const QString& name, const QString& singer, const QString& album, const QString& path,
                                const QString& hash, qint32 musicId, double musicTime);
    static bool upDataMusicArtist(const QString& path, const QString& singer);
    static bool deleteOfflineMusic(const QString& name);
    static bool deleteMusic(qint32 musicId);
    static bool deleteAllIPodMusic();
    static bool deleteMusicByAttributionID(int code);
    static bool deleteMusicByName(const QString& name);
    static bool deleteMusicByPath(const QString& path);
    static bool deleteLocalMusicByPath(const QString& path);
    // deleteLocalMusicByPath for each path, all in one commit; which paths' rows went.
    static QList<bool> deleteLocalMusicByPaths(const QStringList& paths);
    static bool deleteLocalMusicByName(const QString& name);
    static bool deleteAllOldShareSongs();
    static bool deleteAllOldShareSongsWithTransaction();
    // The shared-songs delete on a connection the caller holds inside a transaction.
    static bool deleteAllOldShareSongsOn(SqliteConnection& connection);
    // The delete of every row of one origin, on a connection the caller holds inside a
    // transaction.
    static bool deleteMusicByAttributionOn(SqliteConnection& connection, int code);

    // --- listings ---
    static QList<ManageAllMusicPtr> findMusicBy(const QString& column, const QString& value);
    static QList<ManageAllMusicPtr> findMusicByOwer(int code);
    // Song path to record; refills the application's song dictionary of origin 0 or 1.
    static QMap<QString, MusicInfoPtr> findMusicsONIpadByOwer(int code);
    static QList<SongInfoPtr> allCacheSongsDesHasingAddTime();
    static QList<SongInfoPtr> allCacheSongsNoAddTime();
    static QList<SongInfoPtr> downLoadedSongsDesHasingAddTime();
    static QList<SongInfoPtr> downLoadedSongsNoAddTime();

    // The row object of the current row of a result on the all-music table.
    static ManageAllMusicPtr rowFromResult(const ResultSet& rs);
    // The song record of the current row: the stored fields, titled "singer - name".
    static MusicInfoPtr recordFromResult(const ResultSet& rs);

private:
    static MusicInfoPtr firstWithMarker(const QString& where, const QString& value, const QString& marker);
    static QList<ManageAllMusicPtr> rowsOf(const QString& sql, const QVariantList& args);
    static QList<SongInfoPtr> songFiles(const QString& sql, bool keepSharedSongs);
    static bool exists(const QString& sql, const QVariantList& args);
    static int countOf(const QString& sql, const QString& column, const QVariantList& args = {});

    QString m_musicname;
    QString m_singer;
    QString m_albumname;
    QString m_musicpath;
    QString m_musichash;
    qint32 m_musicid = 0;
    double m_musictime = 0;
    qint32 m_musicattribution = 0;
    double m_filesize = 0;
    qint32 m_bitrate = 0;
    double m_mp3Filesize = 0;
    double m_m4aFilesize = 0;
    QString m_superHash;
    double m_superSize = 0;
};
