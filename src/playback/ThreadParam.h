#pragma once

#include <QString>

// The song a play thread was started for, by file hash and name (nothing starts such a thread).
struct ThreadParam {
    QString hash;
    QString fName;
};
