#pragma once

#include <QString>
#include <QStringList>

// The plain list of singer names, one per line.
struct LocalSingerResponse {
    QStringList singers;
};
