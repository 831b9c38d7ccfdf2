#pragma once

#include <QString>

// A singer's introduction.
struct SingerItemInfo {
    QString singerName;
    QString description;
};
