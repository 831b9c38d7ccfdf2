#pragma once

#include "catalogue/AlbumItem.h"
#include "catalogue/ResponseInfo.h"

#include <QString>

// The albums of a library class.
struct NetListClassAlbumResponse : ResponseInfo {
    QList<std::shared_ptr<AlbumItem>> albums;
};
