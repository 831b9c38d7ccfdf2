#pragma once

#include "statistic/UserActionRecord.h"

// Offline mode switched on or off.
class MubixOffLineAction : public UserActionRecord {
public:
    QString fromSource;
    bool opType = false; // offline mode switched on

protected:
    QString renderLine(quint32 z) const override;
};
