#pragma once

#include <QString>

// One music-video item of the catalogue.
struct MVList {
    QString singer;
    QString filename;
    QString hash; // the video file's hash
    QString description;
    QString imgurl;
    QString mvHash;
    double timelength = 0; // seconds
};
