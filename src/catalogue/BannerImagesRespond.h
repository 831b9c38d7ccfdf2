#pragma once

#include "catalogue/BannerInfo.h"

#include <QList>

// The banners of the library home; status 1 is success.
struct BannerImagesRespond {
    qint32 status = 0;
    QString error;
    qint32 recordCount = 0;
    QList<std::shared_ptr<BannerInfo>> bannerInfos;
};
