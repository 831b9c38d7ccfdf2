#pragma once

#include <QString>

#include <memory>

// One song of a list loaded by the older list screens.
struct SearchKeyInfo {
    QString filename;
    int size = 0;
    QString hash;
    int owner = 0;
    int bitrate = 0;
    QString extname;
    int timelength = 0;
};

using SearchKeyInfoPtr = std::shared_ptr<SearchKeyInfo>;
