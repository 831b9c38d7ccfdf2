#pragma once

#include "catalogue/ResponseInfo.h"
#include "library/SongInfo.h"

#include <QList>

// One page of a song list.
struct SongResponseInfo : ResponseInfo {
    qint32 recordCount = 0; // records of the whole list, all pages
    QList<SongInfoPtr> songs;
};
