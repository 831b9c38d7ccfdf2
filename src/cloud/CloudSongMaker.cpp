/*
 * Maps each file record of a cloud list to a new song, in the order given, with the same dotless
 * title as file name and music title.
 */
#include "cloud/CloudSongMaker.h"

#include "foundation/MXCommonTools.h"

QString CloudSongMaker::titleOf(const QString& fileName)
{
    // Only the last dot counts: "a.b.mp3" gives "a.b", and ".mp3" gives an empty title.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString CloudSongMaker::hashTextOf(const CloudListFile& file) { return MXCommonTools::md5ToString(file.fileHash); }

SongInfoPtr CloudSongMaker::songOf(const CloudListFile& file)
{
    auto song = std::make_shared<SongInfo>();
    song->setStrFileHash(hashTextOf(file));
    song->setFileSize(file.fileSize);
    song->setMp3FileSize(file.fileSize);
    song->setDuration(file.fileTimeLen);
    // This size is computed from the play length: 240 seconds give 768000.
    song->setM4aFileSize(quint32(3200.0 * file.fileTimeLen));
    song->setCloudSongInfoFileID(file.fileID);
    song->setFileName(titleOf(file.fileName));
    song->setMusictitle(titleOf(file.fileName));
    song->setBitrate(file.bitRate);
    song->setStoreType(1);
    return song;
}

QList<SongInfoPtr> CloudSongMaker::songsOf(const QList<CloudListFile>& files)
{
    QList<SongInfoPtr> songs;
    songs.reserve(files.size());
    for (const CloudListFile& file : files)
        songs.append(songOf(file));
    return songs;
}
