#include "screens/local/LocalScreensLog.h"

Q_LOGGING_CATEGORY(lcLocalScreens, "mubix.screens.local")
