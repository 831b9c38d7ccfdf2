#pragma once

#include "catalogue/ResponseInfo.h"
#include "catalogue/AlbumItem.h"

#include <QString>

// A singer's albums.
struct SingerAlbumResponse : ResponseInfo {
    QList<std::shared_ptr<AlbumItem>> albums;
};
