#pragma once

#include <QLoggingCategory>

// Log lines of the MV screens: "mubix.screens.mv".
Q_DECLARE_LOGGING_CATEGORY(lcMVScreens)
