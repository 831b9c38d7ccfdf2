#pragma once

#include "catalogue/MVInfo.h"

#include <QList>

#include <memory>

// The reply of a video check; only successful replies become records.
struct MVINfoResponse {
    QString error;
    QList<std::shared_ptr<MVInfo>> MVInfoItems;
    qint32 status = 0;
};
