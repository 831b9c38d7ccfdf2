#pragma once

#include <QLoggingCategory>

// Log lines of the account screens: "mubix.screens.account".
Q_DECLARE_LOGGING_CATEGORY(lcAccountScreens)
