/*
 * Defines the logging category that the header declares for this folder.
 */
#include "onlinelist/OnlineListLog.h"

Q_LOGGING_CATEGORY(lcOnlineList, "mubix.onlinelist")
