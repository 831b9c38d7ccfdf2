#pragma once

#include "catalogue/BannerExtraInfo.h"

#include <memory>

// One banner of the library home: action 1 opens a song list, 2 and 3 a link.
struct BannerInfo {
    qint32 action = 0;
    std::shared_ptr<BannerExtraInfo> extra; // none for other actions or an empty "extra"
    QString publistime;
    QString bannerURL;
    QString description;
};
