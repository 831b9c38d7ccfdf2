#pragma once

#include "statistic/FormattedActionRecord.h"

// A song of an online list started with that list as the new queue.
class SongPlayAction : public FormattedActionRecord {
public:
    SongPlayAction()
        : FormattedActionRecord(1010, QStringLiteral("播放"), QStringLiteral("单曲快捷操作"))
    {
    }
};
