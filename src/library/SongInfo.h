#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <memory>

class ManageAllMusic;

// Declares a getter and a setter of one field; each read or write is indivisible.
#define MX_SONG_FIELD(Type, name, Setter)                                                                              \
    Type name() const                                                                                                  \
    {                                                                                                                  \
        QMutexLocker l(&m_mutex);                                                                                      \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void Setter(const Type& v)                                                                                         \
    {                                                                                                                  \
        QMutexLocker l(&m_mutex);                                                                                      \
        m_##name = v;                                                                                                  \
    }

// The one record that stands for a song everywhere: online, downloaded, shared-in or a song of
// the music library. Records are shared between threads (std::shared_ptr); each accessor reads or
// writes one field indivisibly, no lock spans several fields. Missing texts are null QStrings,
// missing dates null QDateTimes. Create records with std::make_shared so that the URL renewal
// can name the record in its notification.
class SongInfo : public std::enable_shared_from_this<SongInfo> {
public:
    // File kinds shared by urlFileType, downloadFileType and the download tables.
    enum FileKind { KindNone = 0, KindM4a = 1, KindMp3 = 2, KindSuperMp3 = 3 };
    static constexpr qint32 kChargeTypeUnknown = 999;
    // Seconds a tracker URL stays usable.
    static constexpr qint64 kURLLifetimeSeconds = 3540;

    SongInfo() = default;
    SongInfo(const SongInfo&) = delete;
    SongInfo& operator=(const SongInfo&) = delete;
    virtual ~SongInfo() = default;

    MX_SONG_FIELD(QString, fileName, setFileName)
    MX_SONG_FIELD(QString, netTitle, setNetTitle)
    MX_SONG_FIELD(QByteArray, fileHash, setFileHash)
    MX_SONG_FIELD(quint32, fileSize, setFileSize)
    MX_SONG_FIELD(quint32, m4aFileSize, setM4aFileSize)
    MX_SONG_FIELD(quint32, mp3FileSize, setMp3FileSize)
    MX_SONG_FIELD(QString, superMp3Hash, setSuperMp3Hash)
    MX_SONG_FIELD(quint32, cloudSongInfoFileID, setCloudSongInfoFileID)
    MX_SONG_FIELD(quint32, superMp3Size, setSuperMp3Size)
    MX_SONG_FIELD(QString, fileExt, setFileExt)
    MX_SONG_FIELD(double, duration, setDuration)
    MX_SONG_FIELD(quint16, bitrate, setBitrate)
    MX_SONG_FIELD(quint32, ownerCount, setOwnerCount)
    MX_SONG_FIELD(quint16, flag, setFlag)
    MX_SONG_FIELD(QByteArray, mvHash, setMvHash)
    MX_SONG_FIELD(quint8, mvTrac, setMvTrac)
    MX_SONG_FIELD(QString, songURL, setSongURL)
    MX_SONG_FIELD(QString, strFileHash, setStrFileHash)
    MX_SONG_FIELD(qint32, urlFileType, setUrlFileType)
    MX_SONG_FIELD(QDateTime, songURLCheckTime, setSongURLCheckTime)
    MX_SONG_FIELD(qint32, songType, setSongType)
    MX_SONG_FIELD(double, isnew, setIsnew)
    MX_SONG_FIELD(qint32, storeType, setStoreType)
    MX_SONG_FIELD(qint32, localType, setLocalType)
    MX_SONG_FIELD(QString, musictitle, setMusictitle)
    MX_SONG_FIELD(qint32, downloadFileType, setDownloadFileType)
    MX_SONG_FIELD(QDateTime, modifiedDate, setModifiedDate)
    MX_SONG_FIELD(QString, str_mvhash, setStr_mvhash)
    MX_SONG_FIELD(QString, str_mvtrack, setStr_mvtrack)
    MX_SONG_FIELD(QString, str_mvtype, setStr_mvtype)
    MX_SONG_FIELD(QString, str_mvimg, setStr_mvimg)
    MX_SONG_FIELD(bool, isPrioritySong, setIsPrioritySong)
    MX_SONG_FIELD(qint32, fromPageID, setFromPageID)
    MX_SONG_FIELD(QString, PYFirstLetter, setPYFirstLetter)
    MX_SONG_FIELD(qint32, offlineState, setOfflineState)
    MX_SONG_FIELD(bool, hadSendPlayLog, setHadSendPlayLog)
    MX_SONG_FIELD(qint32, chargeType, setChargeType)
    MX_SONG_FIELD(QString, sqHash, setSqHash)
    MX_SONG_FIELD(quint32, sqSize, setSqSize)

    // The empty text when unset.
    QString fromPagePath() const;
    void setFromPagePath(const QString& v);

    QString description() const;

    // URL renewal at the song tracker; each blocks the calling thread for the request.
    void changeSongURLForListen();
    void changeSongURLForDownload();
    void changeSongURLForOfflineDownload();
    void changeSongURLForDownloadBeta();
    void changeSongURLForCollect();

    void copyFromManageAllMusic(const ManageAllMusic* row);
    void copyFromSongInfo(const SongInfo* other);

    bool isOnline() const;
    bool isOffLine() const;
    bool isIpod() const;
    bool isNotMubixMusic() const;
    // The address names a device-library song or a file of the shared-songs folder: songs the
    // download manager never fetches.
    bool isDeviceOrSharedFile() const;

    QVariantMap ToDiction() const;
    void initWithDiction(const QVariantMap& dict);

    QString singerName() const;
    bool isEqualTo(const SongInfo* other) const;

    // The hash a download of the given kind asks for; a null text for an unknown kind.
    static QString downLoadMusicHashWithSong(const SongInfo* song, int kind);
    // An online record of a song of a catalogue reply ("filename", "hash", "size", "320hash",
    // "timelength", ...); the m4a size is estimated from the mp3 size and bit rate when the
    // reply gives none.
    static std::shared_ptr<SongInfo> songInfoWithDic_netResult1(const QVariantMap& dict);
    // The MD5 of the file that an address asked for in this kind delivers, as a hash text: the
    // high-quality hash for kind 3, the file hash otherwise. Both qualities 1 and 2 are asked for
    // by the file hash, which is the MP3's: an m4a has no hash of its own, so a null text.
    QString deliveredFileMd5(int kind) const;

private:
    enum class Renewal { Listen, Download, OfflineDownload, DownloadBeta, Collect };
    void renewURL(Renewal variant);
    bool needsRenewal(int kind, bool compareKind, bool requireHttp) const;

protected:
    mutable QMutex m_mutex;

private:
    QString m_fileName;
    QString m_netTitle;
    QByteArray m_fileHash;
    quint32 m_fileSize = 0;
    quint32 m_m4aFileSize = 0;
    quint32 m_mp3FileSize = 0;
    QString m_superMp3Hash;
    quint32 m_cloudSongInfoFileID = 0;
    quint32 m_superMp3Size = 0;
    QString m_fileExt;
    double m_duration = 0;
    quint16 m_bitrate = 0;
    quint32 m_ownerCount = 0;
    quint16 m_flag = 0;
    QByteArray m_mvHash;
    quint8 m_mvTrac = 0;
    QString m_songURL;
    QString m_strFileHash;
    qint32 m_urlFileType = 0;
    QDateTime m_songURLCheckTime;
    qint32 m_songType = 0;
    double m_isnew = 0;
    qint32 m_storeType = 0;
    qint32 m_localType = 0;
    QString m_musictitle;
    qint32 m_downloadFileType = 0;
    QDateTime m_modifiedDate;
    QString m_str_mvhash;
    QString m_str_mvtrack;
    QString m_str_mvtype;
    QString m_str_mvimg;
    bool m_isPrioritySong = false;
    qint32 m_fromPageID = 0;
    QString m_PYFirstLetter;
    qint32 m_offlineState = 0;
    QString m_fromPagePath;
    bool m_hadSendPlayLog = false;
    qint32 m_chargeType = kChargeTypeUnknown;
    QString m_sqHash;
    quint32 m_sqSize = 0;
};

using SongInfoPtr = std::shared_ptr<SongInfo>;

Q_DECLARE_METATYPE(SongInfoPtr)
