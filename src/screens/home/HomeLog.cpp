/*
 * Defines lcHome once for all files that include its declaration.
 */
#include "screens/home/HomeLog.h"

Q_LOGGING_CATEGORY(lcHome, "mubix.home")
