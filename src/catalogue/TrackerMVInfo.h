#pragma once

#include "catalogue/MVInfo.h"

#include <memory>

// The video tracker's answer for one hash: its standard and high definition variants.
struct TrackerMVInfo {
    QString error, imgurl, singer, songname;
    std::shared_ptr<MVInfo> info;    // standard definition, or none
    std::shared_ptr<MVInfo> info_hd; // high definition, or none
    qint32 status = 0;
    qint32 track = 0;
    qint32 type = 0;
};
