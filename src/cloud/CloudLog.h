#pragma once

#include <QLoggingCategory>

// Log lines of the cloud folder: "mubix.cloud".
Q_DECLARE_LOGGING_CATEGORY(lcCloud)
