#pragma once

#include <QLoggingCategory>

// Log lines of the share folder: "mubix.share". Tokens and secrets never reach them.
Q_DECLARE_LOGGING_CATEGORY(lcShare)
