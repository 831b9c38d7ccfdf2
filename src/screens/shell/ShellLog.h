#pragma once

#include <QLoggingCategory>

// Log lines of the application shell: "mubix.shell".
Q_DECLARE_LOGGING_CATEGORY(lcShell)
