#pragma once

#include "statistic/FormattedActionRecord.h"

// "Pause all" on the download screen.
class PauseAllCacheAction : public FormattedActionRecord {
public:
    PauseAllCacheAction()
        : FormattedActionRecord(1023, QStringLiteral("全部暂停"), QStringLiteral("下载管理"))
    {
    }
};
