#pragma once

#include <QLoggingCategory>

// Log lines of the lyrics folder: "mubix.lyrics".
Q_DECLARE_LOGGING_CATEGORY(lcLyrics)
