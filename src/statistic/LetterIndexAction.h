#pragma once

#include "statistic/FormattedActionRecord.h"

// A jump through the letter index.
class LetterIndexAction : public FormattedActionRecord {
public:
    LetterIndexAction()
        : FormattedActionRecord(1002, QStringLiteral("字母索引"), QStringLiteral("索引"))
    {
    }
};
