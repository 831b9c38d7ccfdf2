#pragma once

#include "statistic/FormattedActionRecord.h"

// "Start all" on the download screen.
class StartAllCacheAction : public FormattedActionRecord {
public:
    StartAllCacheAction()
        : FormattedActionRecord(1022, QStringLiteral("全部开始"), QStringLiteral("下载管理"))
    {
    }
};
