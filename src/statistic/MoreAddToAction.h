#pragma once

#include "statistic/FormattedActionRecord.h"

// Songs were added to a list after a multi-select add.
class MoreAddToAction : public FormattedActionRecord {
public:
    MoreAddToAction()
        : FormattedActionRecord(1018, QStringLiteral("收藏"), QStringLiteral("多选操作条"))
    {
    }
};
