/*
 * Defines the logging category that the now-playing sources write to.
 */
#include "screens/nowplaying/NowPlayingLog.h"

Q_LOGGING_CATEGORY(lcNowPlaying, "mubix.nowplaying")
