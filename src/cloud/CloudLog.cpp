/*
 * Defines the logging category under which the cloud code writes.
 */
#include "cloud/CloudLog.h"

Q_LOGGING_CATEGORY(lcCloud, "mubix.cloud")
