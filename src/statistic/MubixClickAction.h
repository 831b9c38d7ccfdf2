#pragma once

#include "statistic/UserActionRecord.h"

// A click on a menu function.
class MubixClickAction : public UserActionRecord {
public:
    quint32 errorCode = 0;
    QString functionName;
    QString fromSource;

protected:
    QString renderLine(quint32 z) const override;
};
