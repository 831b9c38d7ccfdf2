#pragma once

#include "statistic/FormattedActionRecord.h"

// Several selected songs were put next in the play queue.
class MorePlayLaterAction : public FormattedActionRecord {
public:
    MorePlayLaterAction()
        : FormattedActionRecord(1017, QStringLiteral("稍后播"), QStringLiteral("多选操作条"))
    {
    }
};
