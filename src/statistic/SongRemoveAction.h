#pragma once

#include "statistic/FormattedActionRecord.h"

// A song was removed from its list.
class SongRemoveAction : public FormattedActionRecord {
public:
    SongRemoveAction()
        : FormattedActionRecord(1013, QStringLiteral("移出列表"), QStringLiteral("单曲快捷操作"))
    {
    }
};
