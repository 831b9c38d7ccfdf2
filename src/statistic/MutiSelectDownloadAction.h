#pragma once

#include "statistic/FormattedActionRecord.h"

// Several selected songs were queued for download.
class MutiSelectDownloadAction : public FormattedActionRecord {
public:
    MutiSelectDownloadAction()
        : FormattedActionRecord(1029, QStringLiteral("下载"), QStringLiteral("多选操作条"))
    {
    }
};
