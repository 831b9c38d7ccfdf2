#pragma once

#include <QLoggingCategory>

// Log lines of the ui folder: "mubix.ui".
Q_DECLARE_LOGGING_CATEGORY(lcUi)
