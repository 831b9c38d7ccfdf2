#pragma once

#include <QLoggingCategory>

// Log lines of the commonview folder: "mubix.commonview".
Q_DECLARE_LOGGING_CATEGORY(lcCommonView)
