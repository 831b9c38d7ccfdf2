#pragma once

#include "statistic/FormattedActionRecord.h"

// Several selected songs were removed from a list.
class MutiSelectRemoveAction : public FormattedActionRecord {
public:
    MutiSelectRemoveAction()
        : FormattedActionRecord(1028, QStringLiteral("移出"), QStringLiteral("多选操作条"))
    {
    }
};
