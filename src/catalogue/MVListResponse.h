#pragma once

#include "library/MVList.h"

#include <QList>
#include <QString>

#include <memory>

// One page of a music video class list; only successful pages become records.
struct MVListResponse {
    QString error;
    QList<std::shared_ptr<MVList>> MVListItems;
    qint32 status = 0;
};
