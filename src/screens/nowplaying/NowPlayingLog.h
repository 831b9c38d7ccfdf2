#pragma once

#include <QLoggingCategory>

// Log lines of the now-playing screens: "mubix.nowplaying".
Q_DECLARE_LOGGING_CATEGORY(lcNowPlaying)
