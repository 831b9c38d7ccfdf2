#pragma once

#include "library/SongInfo.h"

#include <QList>

// Marks songs that the hash-information service lists as charged. Blocks while it asks; not
// for the main thread.
class SongOpBLL {
public:
    // Sets every song's charge type: 1 when the first answer entry with its hash (compared
    // without case) has "Info" 1, else 0 (also when the service cannot be asked). Answers the
    // list it was given.
    QList<SongInfoPtr> checkSongChargeTypeWithUnKnSongs(const QList<SongInfoPtr>& songs) const;
};
