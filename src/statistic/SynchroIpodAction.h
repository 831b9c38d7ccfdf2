#pragma once

#include "statistic/FormattedActionRecord.h"

// An import of the device's music library began.
class SynchroIpodAction : public FormattedActionRecord {
public:
    SynchroIpodAction()
        : FormattedActionRecord(1001, QStringLiteral("iPod同步"), QStringLiteral("同步"))
    {
    }
};
