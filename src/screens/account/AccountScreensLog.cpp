/*
 * Defines the one logging category that the matching header declares.
 */
#include "screens/account/AccountScreensLog.h"

Q_LOGGING_CATEGORY(lcAccountScreens, "mubix.screens.account")
