#pragma once

#include "catalogue/ResponseInfo.h"
#include "library/MVList.h"

// The music videos found for a keyword.
struct KeySearchMVInfo : ResponseInfo {
    qint32 recordCount = 0;
    QList<std::shared_ptr<MVList>> mvs;
};
