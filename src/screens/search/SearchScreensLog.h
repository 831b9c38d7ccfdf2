#pragma once

#include <QLoggingCategory>

// Log lines of the search screens: "mubix.screens.search".
Q_DECLARE_LOGGING_CATEGORY(lcSearchScreens)
