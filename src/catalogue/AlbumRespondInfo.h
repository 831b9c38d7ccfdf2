#pragma once

#include "catalogue/ResponseInfo.h"

// The information of one song list or album.
struct AlbumRespondInfo : ResponseInfo {
    QString canme; // the list's name
    QString singer, publishtime, imgurl, description;
};
