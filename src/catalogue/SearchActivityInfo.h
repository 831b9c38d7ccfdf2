#pragma once

#include "catalogue/ResponseInfo.h"

// The search page's activity banner, filled by the activity request.
struct SearchActivityInfo : ResponseInfo {
    qint32 type = 0;
    QString title, url, imgurl;
    bool hasActivity = false;
};
