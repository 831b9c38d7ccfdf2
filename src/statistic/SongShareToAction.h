#pragma once

#include "statistic/FormattedActionRecord.h"

// A song was shared from its shortcut menu.
class SongShareToAction : public FormattedActionRecord {
public:
    SongShareToAction()
        : FormattedActionRecord(1016, QStringLiteral("分享到"), QStringLiteral("单曲快捷操作"))
    {
    }
};
