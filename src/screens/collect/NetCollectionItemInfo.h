#pragma once

#include <QString>

// One tile of the cloud list grid: the list's name and its number of songs.
struct NetCollectionItemInfo {
    QString localItemTitle;
    int localItemSongsCount = 0;
};
