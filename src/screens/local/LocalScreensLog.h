#pragma once

#include <QLoggingCategory>

// Log lines of the local music screens: "mubix.screens.local".
Q_DECLARE_LOGGING_CATEGORY(lcLocalScreens)
