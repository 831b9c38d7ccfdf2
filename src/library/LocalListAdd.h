#pragma once

#include "library/SongInfo.h"

#include <QList>
#include <QString>

#include <functional>

// Puts one song into a local play list the way every add-to-list action does: the list key is
// the song's hash when it is online, else its path; a song with a hash also counts as present
// when the list holds the hash. An online song gets an all-music row (origin "online
// reference") when none has its hash as path, so that the list can show it.
class LocalListAdd {
public:
    struct Outcome {
        bool alreadyInList = false; // the list held the song's key
        bool addedToList = false;
        bool insertedRow = false;   // an all-music row was made for an online song
        bool rowExisted = false;    // an online song whose all-music row was there already
        bool failed = false;        // a row it had to write was not kept (a full disk, say)
        bool counts() const { return !failed && (addedToList || insertedRow); }
    };

    // The tip of a single add the library could not keep.
    static inline const QString kNotKept = QStringLiteral("收藏失败");

    LocalListAdd() = delete;
    static QString listKey(const SongInfo& song);
    static bool hasHash(const SongInfo& song);
    static Outcome add(const SongInfo& song, const QString& listName);
    // add for each song in its order, the rows committed together: a commit for each waited for
    // the disk once a song, and the application's end waits for this work. When the rows could
    // not be committed, every song failed. Null songs are left out.
    static QList<Outcome> addAll(const QList<SongInfoPtr>& songs, const QString& listName);
    // The result tip of a batch some of whose songs were not kept: how many were added, if any,
    // then how many failed.
    static QString withFailures(int added, int failed);

private:
    // add, asking whether the list holds a key through inList.
    static Outcome addChecked(const SongInfo& song, const QString& listName,
                              const std::function<bool(const QString&)>& inList);
};
