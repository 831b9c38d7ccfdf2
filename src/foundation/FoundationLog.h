#pragma once

#include <QLoggingCategory>

// Log lines of the foundation folder: "mubix.foundation".
Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
