/*
 * Defines the declared logging category, with all message levels enabled by default.
 */
#include "foundation/FoundationLog.h"

Q_LOGGING_CATEGORY(lcFoundation, "mubix.foundation")
