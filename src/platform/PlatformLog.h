#pragma once

#include <QLoggingCategory>

// Log lines of the platform folder: "mubix.platform".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
