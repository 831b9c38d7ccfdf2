/*
 * Couples the status and error of a reply with the albums parsed from it.
 */
#pragma once

#include "catalogue/AlbumItem.h"
#include "catalogue/ResponseInfo.h"

#include <QString>

// A singer's albums.
struct SingerAlbumResponse : ResponseInfo {
    QList<std::shared_ptr<AlbumItem>> albums;
};
