/*
 * Defines the category that the header declares; one definition serves the program.
 */
#include "screens/mv/MVScreensLog.h"

Q_LOGGING_CATEGORY(lcMVScreens, "mubix.screens.mv")
