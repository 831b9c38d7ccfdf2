#pragma once

#include "statistic/FormattedActionRecord.h"

// One song was put next in the play queue.
class PlayLaterAction : public FormattedActionRecord {
public:
    PlayLaterAction()
        : FormattedActionRecord(1011, QStringLiteral("稍后播"), QStringLiteral("单曲快捷操作"))
    {
    }
};
