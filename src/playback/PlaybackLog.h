#pragma once

#include <QLoggingCategory>

// Log lines of the playback folder: "mubix.playback".
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)
