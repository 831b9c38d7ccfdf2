#pragma once

#include <QString>

// One lyric candidate of a search reply.
struct LyricSearchContent {
    unsigned long lyricID = 0;
    int userID = 0;
    QString singerName;
    QString songName;
    QString note;
    int duration = 0; // ms
    int score = 0;
};
