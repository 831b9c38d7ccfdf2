#pragma once

#include "statistic/UserActionRecord.h"

// The start of the application: skin, statistics GUID, offline mode, start-up time, install
// and update dates, and whether the user started it or a link opened it. Sent alone by the
// uploader before any other line.
class StartAction : public UserActionRecord {
public:
    bool isManual = false;

protected:
    QString renderLine(quint32 z) const override;
};
