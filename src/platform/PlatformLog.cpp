/*
 * Defines the logging category under the name that filter rules match.
 */
#include "platform/PlatformLog.h"

Q_LOGGING_CATEGORY(lcPlatform, "mubix.platform")
