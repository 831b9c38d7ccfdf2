#pragma once

#include <QLoggingCategory>

// Log lines of the collection screens: "mubix.collect".
Q_DECLARE_LOGGING_CATEGORY(lcCollect)
