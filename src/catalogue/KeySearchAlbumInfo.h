#pragma once

#include "catalogue/AlbumItem.h"
#include "catalogue/ResponseInfo.h"

// The albums found for a keyword.
struct KeySearchAlbumInfo : ResponseInfo {
    qint32 recordCount = 0;
    QList<std::shared_ptr<AlbumItem>> albums;
};
