#pragma once

#include "library/SongInfo.h"

// A song record with the fields of a library song: device-library songs and rows of the
// all-music table.
class MusicInfo : public SongInfo {
public:
    MX_SONG_FIELD(QString, fileURL, setFileURL)
    MX_SONG_FIELD(QString, artist, setArtist)
    MX_SONG_FIELD(QString, songName, setSongName)
    MX_SONG_FIELD(QString, album, setAlbum)
    MX_SONG_FIELD(QString, musicId, setMusicId)
    MX_SONG_FIELD(bool, bIsAreadyCheck, setBIsAreadyCheck)

private:
    QString m_fileURL;
    QString m_artist;
    QString m_songName;
    QString m_album;
    QString m_musicId;
    bool m_bIsAreadyCheck = false;
};

using MusicInfoPtr = std::shared_ptr<MusicInfo>;

Q_DECLARE_METATYPE(MusicInfoPtr)
