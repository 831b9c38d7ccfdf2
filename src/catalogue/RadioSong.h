#pragma once

#include "library/SongInfo.h"

#include <QList>
#include <QVariant>

// The songs of one station in a reply.
struct RadioSong {
    qint32 radioID = 0;
    qint32 radioType = 0;
    QVariant songOffset; // the reply's "offset" as sent
    QList<SongInfoPtr> songs;
};
