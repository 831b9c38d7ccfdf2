#pragma once

#include "statistic/FormattedActionRecord.h"

// Songs were queued for download.
class SongCacheAction : public FormattedActionRecord {
public:
    SongCacheAction()
        : FormattedActionRecord(1015, QStringLiteral("下载"), QStringLiteral("单曲快捷操作"))
    {
    }
};
