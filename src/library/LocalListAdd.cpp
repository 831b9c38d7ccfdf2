/*
 * Adds songs to a play list and, for online songs, to the all-music table as well. Both the single
 * add and the batch go through addChecked and differ only in how they ask whether the list holds a
 * key: the single add asks the library each time, the batch asks a set it keeps in memory.
 */
#include "library/LocalListAdd.h"

#include "library/DataPersistenceFactory.h"
#include "library/LibraryLog.h"
#include "library/ManageAllMusic.h"
#include "library/ManageMusicPlayList.h"

namespace {
constexpr int kOwnList = 1;
}

QString LocalListAdd::listKey(const SongInfo& song) { return song.isOnline() ? song.strFileHash() : song.songURL(); }

// True for an online song even when its hash is empty; its key is that same hash, so the second
// question in addChecked then repeats the first.
bool LocalListAdd::hasHash(const SongInfo& song) { return song.isOnline() || !song.strFileHash().isEmpty(); }

LocalListAdd::Outcome LocalListAdd::add(const SongInfo& song, const QString& listName)
{
    return addChecked(song, listName,
                      [&listName](const QString& key) { return ManageMusicPlayList::MusicIdIsInPlaylist(key, listName); });
}

LocalListAdd::Outcome LocalListAdd::addChecked(const SongInfo& song, const QString& listName,
                                               const std::function<bool(const QString&)>& inList)
{
    Outcome outcome;
    const QString key = listKey(song);
    // The key is asked first, then the hash, so a local song is not added again when the list
    // holds it under its hash. A match by hash alone leaves both alreadyInList and addedToList
    // false.
    if (inList(key)) {
        outcome.alreadyInList = true;
    } else if (!(hasHash(song) && inList(song.strFileHash()))) {
        outcome.addedToList = ManageMusicPlayList::AddMusic(key, listName, kOwnList);
        if (!outcome.addedToList) {
            outcome.failed = true;
            qCWarning(lcLibrary) << "could not add" << song.fileName() << "to the list" << listName;
        }
    }
    // An online song goes on even when the list already held it, so that a missing all-music row
    // is still made.
    if (!song.isOnline())
        return outcome;
    if (!ManageAllMusic::findMusicBy(QStringLiteral("musicpath"), key).isEmpty()) {
        outcome.rowExisted = true;
        return outcome;
    }
    ManageAllMusic::NewRow row;
    row.musicName = row.singer = song.fileName();
    // The hash is also stored as the path, because that is where the lookup above searches for it
    // the next time.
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
    // Outcomes follow this filtered list, so their indexes differ from those of the argument once
    // a null song was left out.
    QList<SongInfoPtr> present;
    for (const SongInfoPtr& song : songs)
        if (song)
            present.append(song);
    QList<Outcome> outcomes(present.size());
    // The list's paths are read once and kept as the songs go in (no other statement runs inside
    // the transaction): a question for each song scanned the whole list, ten thousand songs some
    // fifty million rows.
    QSet<QString> held;
    // QString compares null and empty as equal, so without the null test a null key would match an
    // empty path in the set.
    const auto inList = [&held](const QString& key) { return !key.isNull() && held.contains(key); };
    const QList<bool> kept = DataPersistenceFactory::dataPersistence()->runStepsInTransaction(
        int(present.size()), [&](int i) {
            if (i == 0)
                held = ManageMusicPlayList::musicPathsOfList(listName);
            outcomes[i] = addChecked(*present.at(i), listName, inList);
            // Keeps the set in step with the list: a song that comes twice in the batch is found
            // as already present the second time.
            if (outcomes[i].addedToList)
                held.insert(listKey(*present.at(i)));
            return !outcomes[i].failed;
        });
    // A step that succeeded but was not kept has no rows in the database, so its flags are cleared
    // and only the failure is reported.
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
