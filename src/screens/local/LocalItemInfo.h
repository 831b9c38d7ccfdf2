#pragma once

#include <QString>

// One local play list as a grid tile shows it.
struct LocalItemInfo {
    QString localItemTitle; // the list's name, its key in the play-list table
    int localItemSongsCount = 0;
};
