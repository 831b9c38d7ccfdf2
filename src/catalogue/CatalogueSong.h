#pragma once

#include "library/SongInfo.h"

#include <QJsonObject>
#include <QString>

// The fields of an online song as the catalogue's replies give them, before they become a
// SongInfo. The three song shapes of the service (song lists, the combined search, radio
// stations) are read here, each by its own mapping.
struct CatalogueSong {
    QString fileName; // the title without a trailing "【...】" remark
    QString netTitle; // the title as sent
    QString musictitle;
    QString strFileHash;
    QString superMp3Hash;
    QString fileExt;
    QString str_mvhash, str_mvtrack, str_mvtype, str_mvimg;
    quint32 fileSize = 0, mp3FileSize = 0, m4aFileSize = 0, superMp3Size = 0, ownerCount = 0;
    quint16 bitrate = 0;
    double duration = 0;
    double isnew = 0;
    qint32 storeType = 0;
    qint32 chargeType = SongInfo::kChargeTypeUnknown; // as a new SongInfo

    // An element of a song list's "data".
    static CatalogueSong fromListObject(const QJsonObject& o);
    // An element of the combined search's "songdata": no charge type, with the "new" mark and
    // the music video fields.
    static CatalogueSong fromSearchObject(const QJsonObject& o);
    // A song of a radio station.
    static CatalogueSong fromRadioObject(const QJsonObject& o);

    // The m4a size the service leaves out: the MP3 size scaled by the bit rate, the product
    // wrapping at 32 bits as the service's clients have always computed it.
    static quint32 estimatedM4aSize(quint32 mp3Size, quint16 bitrate);

    SongInfoPtr toSongInfo() const;
};
