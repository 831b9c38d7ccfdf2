/*
 * Defines the log category under which the share screens write their messages.
 */
#include "screens/share/ShareScreensLog.h"

Q_LOGGING_CATEGORY(lcShareScreens, "mubix.screens.share")
