/*
 * Defines the logging category that the header declares for the search screens.
 */
#include "screens/search/SearchScreensLog.h"

Q_LOGGING_CATEGORY(lcSearchScreens, "mubix.screens.search")
