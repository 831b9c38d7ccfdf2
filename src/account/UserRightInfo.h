#pragma once

#include <QString>

// The rights of the account: listening and download quality, download counts, offline play.
// Filled from built-in defaults per VIP type; only the rights refresh of UserOpBLL's instance
// side ever fills it from the rights server.
struct UserRightInfo {
    quint32 maxListenQuality = 0;
    bool canListenSQ = false;
    // 0: the account may not keep charged songs.
    quint32 maxDownloadQuality = 0;
    bool canDownloadSQ = false;
    bool needAskToServerForListen = false;
    bool needAskToServerForDown = false;
    // -1: unlimited.
    qint32 restDownloadCount = 0;
    qint32 totalDownloadCount = 0;
    bool canOfflinePlay = false;
    bool canPlayAndSave = false;
    qint32 totalCacheCount = 0;
    QString vipTypeName;
    bool isFromNet = false;

    // The defaults of an unknown VIP type (65530).
    UserRightInfo();

    // The defaults of the table in use for the type, isFromNet cleared.
    void setDefaultRightWithVipType(qint32 type);
    void setFreeDefaultRightWithVipType(qint32 type);
    // The second table (downloads limited for the lower types).
    void setNoFreeDefaultRightWithVipType(qint32 type);
    void copyFromInfo(const UserRightInfo& other) { *this = other; }

    // Quality levels: 1 fluent (m4a), 2 standard mp3, 3 high-quality mp3, 4 SQ. The account may
    // download a level from 1 up to maxDownloadQuality, SQ only when canDownloadSQ.
    bool mayDownloadQuality(quint32 level) const;
    // The same for a song file kind of the download quality dialog (SongInfo::FileKind: 1 m4a,
    // 2 mp3, 3 high-quality mp3); false for any other kind.
    bool mayDownloadFileKind(int kind) const;

    QString description() const;

    bool operator==(const UserRightInfo&) const = default;

private:
    // The fields both default tables give every type alike, and the type's name.
    void setSharedDefaults(qint32 type);
};
