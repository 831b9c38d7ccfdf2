#pragma once

#include <QList>
#include <QString>

// One local play list as a grid tile shows it.
struct LocalItemInfo {
    QString localItemTitle; // the list's name, its key in the play-list table
    int localItemSongsCount = 0;

    // The user's own local play lists in the cached order (the cache filled first when empty),
    // each with its song count.
    static QList<LocalItemInfo> ownLists();

    bool operator==(const LocalItemInfo&) const = default;
};
