/*
 * Consists of the id and texts handed to the base constructor; FormattedActionRecord renders them.
 */
#pragma once

#include "statistic/FormattedActionRecord.h"

// Several selected songs were deleted.
class MoreSongDeleteAction : public FormattedActionRecord {
public:
    MoreSongDeleteAction()
        : FormattedActionRecord(1019, QStringLiteral("删除"), QStringLiteral("多选操作条"))
    {
    }
};
