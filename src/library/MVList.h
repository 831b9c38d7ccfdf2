#pragma once

#include <QString>

// One music video of a list.
struct MVList {
    QString singer;
    QString filename; // the title, or singer and title joined by " - "
    QString hash;     // how the catalogue and the video tracker know the video
    QString description;
    QString imgurl;        // the thumbnail
    QString mvHash;        // the variant chosen for playing and keeping
    double timelength = 0; // seconds
    // Set by the list parsers and the video search; default-initialised so that stores which
    // build a record from the first seven fields need not name them.
    QString publishtime = {};
    bool isnew = false;
    qint32 track = 0;
    qint32 type = 0;
};
