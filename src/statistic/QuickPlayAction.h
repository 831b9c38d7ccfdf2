#pragma once

#include "statistic/FormattedActionRecord.h"

// "Play all" on a song list's bar.
class QuickPlayAction : public FormattedActionRecord {
public:
    QuickPlayAction()
        : FormattedActionRecord(1007, QStringLiteral("全部播放"), QStringLiteral("歌曲列表操作条"))
    {
    }
};
