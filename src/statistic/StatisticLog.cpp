/*
 * Defines the one logging category shared by the statistics code.
 */
#include "statistic/StatisticLog.h"

Q_LOGGING_CATEGORY(lcStatistic, "mubix.statistic")
