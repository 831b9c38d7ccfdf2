#pragma once

#include <QString>

// The launch splash record: the service's splash id, its image and the days to show it
// (numbers of the form yyyyMMdd).
struct SplashInfo {
    qint32 splashid = 0;
    QString imagepath;
    qint32 startday = 0;
    qint32 endday = 0;
    bool operator==(const SplashInfo&) const = default;
};
