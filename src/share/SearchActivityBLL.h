#pragma once

#include "catalogue/SearchActivityInfo.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A blocking fetch of the current activity; run off the main thread. Throws HttpException
// ("net error", code -1) for any transport failure or a status other than 200, BaseException
// ("server error", code -2) for an unreadable reply or a status other than 1.
class SearchActivityBLL {
public:
    static constexpr quint32 kNetErrorCode = 0xFFFFFFFFu;
    static constexpr quint32 kServerErrorCode = 0xFFFFFFFEu;

    std::unique_ptr<SearchActivityInfo> getActivityInfo() const;
    QByteArray getActivityInfo(const QString& url) const;
};
