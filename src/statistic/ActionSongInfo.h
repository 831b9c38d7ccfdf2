#pragma once

#include <QString>

// What the action records read of a song. The song record lives in a higher layer; its callers
// fill this from it.
struct ActionSongInfo {
    QString fileHash;
    QString fileName;
    QString singerName;
    qint32 bitRate = 0;
    double duration = 0; // seconds
    qint32 fileSize = 0;
};
