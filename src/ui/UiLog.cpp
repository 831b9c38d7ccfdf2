/*
 * Defines the log category that the ui code writes to.
 */
#include "ui/UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "mubix.ui")
