#pragma once

#include "statistic/FormattedActionRecord.h"

// Multi-select on a song list's bar.
class MoreSelectAction : public FormattedActionRecord {
public:
    MoreSelectAction()
        : FormattedActionRecord(1009, QStringLiteral("多选"), QStringLiteral("歌曲列表操作条"))
    {
    }
};
