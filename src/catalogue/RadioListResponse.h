#pragma once

#include "catalogue/RadioInfo.h"

#include <QList>

#include <memory>

// The radio stations; status 1 is success.
struct RadioListResponse {
    qint32 status = 0;
    QString error; // read only when the status is 0
    QList<std::shared_ptr<RadioInfo>> radios;
    qint32 radiocount = 0; // as the service announces it
};
