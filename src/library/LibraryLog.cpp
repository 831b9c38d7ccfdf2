/*
 * Defines the logging category through which the library's log lines go.
 */
#include "library/LibraryLog.h"

Q_LOGGING_CATEGORY(lcLibrary, "mubix.library")
