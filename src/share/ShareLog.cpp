/*
 * Defines the logging category that the share code's messages go through.
 */
#include "share/ShareLog.h"

Q_LOGGING_CATEGORY(lcShare, "mubix.share")
