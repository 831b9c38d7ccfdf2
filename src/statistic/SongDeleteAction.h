#pragma once

#include "statistic/FormattedActionRecord.h"

// A song was deleted from its shortcut menu.
class SongDeleteAction : public FormattedActionRecord {
public:
    SongDeleteAction()
        : FormattedActionRecord(1014, QStringLiteral("删除"), QStringLiteral("单曲快捷操作"))
    {
    }
};
