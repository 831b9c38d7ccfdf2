#pragma once

#include <QString>

// The cover record of one local play list: the song whose singer picture is the cover and the
// state of its lookup.
struct CollectionItemInfo {
    QString collectionListName;
    QString songinfoName;
    bool isStarRequest = false;
    bool isRequestSuccess = false;
    QString artistNameTitile;
    QString imageSavepath;
};
