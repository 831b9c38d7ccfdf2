#pragma once

#include "statistic/FormattedActionRecord.h"

// Songs were added to a list one at a time.
class AddToAction : public FormattedActionRecord {
public:
    AddToAction()
        : FormattedActionRecord(1012, QStringLiteral("收藏"), QStringLiteral("单曲快捷操作"))
    {
    }
};
