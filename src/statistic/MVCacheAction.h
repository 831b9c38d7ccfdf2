#pragma once

#include "statistic/FormattedActionRecord.h"

// The user kept the playing music video.
class MVCacheAction : public FormattedActionRecord {
public:
    MVCacheAction()
        : FormattedActionRecord(1031, QStringLiteral("MV缓存"), QStringLiteral("MV"))
    {
    }
};
