/*
 * Supplies the fixed id and texts for FormattedActionRecord::renderLine() and adds no extra pairs.
 */
#pragma once

#include "statistic/FormattedActionRecord.h"

// The application was left.
class ExitAction : public FormattedActionRecord {
public:
    ExitAction()
        : FormattedActionRecord(1042, QStringLiteral("退出"), QString(QLatin1String("")))
    {
    }
};
