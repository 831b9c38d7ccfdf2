#pragma once

#include "catalogue/ResponseInfo.h"
#include "library/MVList.h"

#include <QString>

// A singer's music videos.
struct SingerMVResponse : ResponseInfo {
    QList<std::shared_ptr<MVList>> mvs;
};
