#pragma once

#include "library/MVList.h"
#include "catalogue/ResponseInfo.h"

// The music videos found for a keyword.
struct KeySearchMVInfo : ResponseInfo {
    qint32 recordCount = 0;
    QList<std::shared_ptr<MVList>> mvs;
};
