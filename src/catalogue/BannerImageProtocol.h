#pragma once

#include "catalogue/BannerImagesRespond.h"

#include <QByteArray>

// The banners of the library home, from the tool service. No state; any thread.
class BannerImageProtocol {
public:
    BannerImageProtocol() = delete;

    // Null for a negative count.
    static QString bannerImagesRequestURLWithCount(int count);
    static QString bannerImagesRequestURLWithCountWithoutCDN(int count);
    // Null for an absent, empty or unreadable body; filled whatever the status.
    static std::unique_ptr<BannerImagesRespond> tokenData(const QByteArray& body);
};
