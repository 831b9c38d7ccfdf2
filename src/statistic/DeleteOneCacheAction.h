/*
 * Fixes the id and texts that FormattedActionRecord::renderLine() writes as a, b and r.
 */
#pragma once

#include "statistic/FormattedActionRecord.h"

// One download was deleted.
class DeleteOneCacheAction : public FormattedActionRecord {
public:
    DeleteOneCacheAction()
        : FormattedActionRecord(1025, QStringLiteral("单个删除"), QStringLiteral("下载管理"))
    {
    }
};
