#pragma once

#include <QLoggingCategory>

// Log lines of the library home and online list screens: "mubix.home".
Q_DECLARE_LOGGING_CATEGORY(lcHome)
