#pragma once

#include <QLoggingCategory>

// Log lines of the onlinelist folder: "mubix.onlinelist".
Q_DECLARE_LOGGING_CATEGORY(lcOnlineList)
