#pragma once

#include <QString>

// One playable variant of a music video at the video tracker.
struct MVInfo {
    QString clarity; // "sd" or "hd"
    QString mvhash;  // the variant's file
    qint32 filesize = 0;
    qint32 timelength = 0;
    qint32 bitrate = 0;
    QString downurl;
    QString imgurl, singer, songname; // copied from the tracker's answer
    qint32 track = 0;
    qint32 type = 0;
};
