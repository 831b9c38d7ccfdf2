/*
 * Defines the logging category that the playback sources write their warnings to.
 */
#include "playback/PlaybackLog.h"

Q_LOGGING_CATEGORY(lcPlayback, "mubix.playback")
