#pragma once

#include <QLoggingCategory>

// Log lines of the statistic folder: "mubix.statistic".
Q_DECLARE_LOGGING_CATEGORY(lcStatistic)
