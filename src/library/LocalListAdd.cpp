#include "library/LocalListAdd.h"

#include "library/DataPersistenceFactory.h"
#include "library/LibraryLog.h"
#include "library/ManageAllMusic.h"
#include "library/ManageMusicPlayList.h"

namespace {
constexpr int kOwnList = 1;
}

QString LocalListAdd::listKey(const SongInfo& song) { return song.isOnline() ? song.strFileHash() : song.songURL(); }

bool LocalListAdd::hasHash(const SongInfo& song) { return song.isOnline() || !song.strFileHash().isEmpty(); }

LocalListAdd::Outcome LocalListAdd::add(const SongInfo& song, const QString& listName)
{
    Outcome outcome;
    const QString key = listKey(song);
    if (ManageMusicPlayList::MusicIdIsInPlaylist(key, listName)) {
        outcome.alreadyInList = true;
    } else if (!(hasHash(song) && ManageMusicPlayList::MusicIdIsInPlaylist(song.strFileHash(), listName))) {
        outcome.addedToList = ManageMusicPlayList::AddMusic(key, listName, kOwnList);
        if (!outcome.addedToList) {
            outcome.failed = true;
            qCWarning(lcLibrary) << "could not add" << song.fileName() << "to the list" << listName;
        }
    }
    if (!song.isOnline())
        return outcome;
    if (!ManageAllMusic::findMusicBy(QStringLiteral("musicpath"), key).isEmpty()) {
        outcome.rowExisted = true;
        return outcome;
    }
    ManageAllMusic::NewRow row;
    row.musicName = row.singer = song.fileName();
    row.musicPath = row.musicHash = song.strFileHash();
    row.musicTime = song.duration();
    row.musicAttribution = ManageAllMusic::OriginOnlineRef;
    row.fileSize = song.fileSize();
    row.bitRate = song.bitrate();
    row.mp3FileSize = song.mp3FileSize();
    row.m4aFileSize = song.m4aFileSize();
    row.superMp3Hash = song.superMp3Hash();
    row.superMp3FileSize = song.superMp3Size();
    outcome.insertedRow = ManageAllMusic::createWithMusicName(row);
    if (!outcome.insertedRow) {
        outcome.failed = true;
        qCWarning(lcLibrary) << "could not record the online song" << song.fileName();
    }
    return outcome;
}

QList<LocalListAdd::Outcome> LocalListAdd::addAll(const QList<SongInfoPtr>& songs, const QString& listName)
{
    QList<SongInfoPtr> present;
    for (const SongInfoPtr& song : songs)
        if (song)
            present.append(song);
    QList<Outcome> outcomes(present.size());
    const QList<bool> kept = DataPersistenceFactory::dataPersistence()->runEachInOneTransaction(
        int(present.size()), [&](int i) {
            outcomes[i] = add(*present.at(i), listName);
            return !outcomes[i].failed;
        });
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        if (!kept.at(i) && !outcomes[i].failed) {
            outcomes[i] = Outcome();
            outcomes[i].failed = true;
        }
    }
    return outcomes;
}

QString LocalListAdd::withFailures(int added, int failed)
{
    if (added == 0)
        return QStringLiteral("%1首歌曲添加失败").arg(failed);
    return QStringLiteral("添加%1首歌曲，%2首添加失败").arg(added).arg(failed);
}
