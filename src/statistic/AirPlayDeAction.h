#pragma once

#include "statistic/FormattedActionRecord.h"

// Sound was sent to another device.
class AirPlayDeAction : public FormattedActionRecord {
public:
    AirPlayDeAction()
        : FormattedActionRecord(1047, QStringLiteral("AirPlay"), QStringLiteral("AirPlay"))
    {
    }
};
