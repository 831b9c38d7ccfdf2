#pragma once

#include <QLoggingCategory>

// Log lines of the share screens: "mubix.screens.share".
Q_DECLARE_LOGGING_CATEGORY(lcShareScreens)
