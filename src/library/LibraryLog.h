#pragma once

#include <QLoggingCategory>

// Log lines of the library folder: "mubix.library".
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
