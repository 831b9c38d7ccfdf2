#pragma once

#include "catalogue/RadioSong.h"

#include <QString>

#include <memory>

// The songs of the stations asked for; status 1 is success.
struct RadioSongResponse {
    qint32 status = 0;
    QString error; // read only when the status is 0
    QList<std::shared_ptr<RadioSong>> radioSongs;
};
