#pragma once

#include "statistic/FormattedActionRecord.h"

// Quick search on a song list's bar.
class QuickSearchAction : public FormattedActionRecord {
public:
    QuickSearchAction()
        : FormattedActionRecord(1008, QStringLiteral("快速查找"), QStringLiteral("歌曲列表操作条"))
    {
    }
};
