/*
 * Defines the category object that the header only declares, so exactly one source file may hold
 * it.
 */
#include "screens/collect/CollectLog.h"

Q_LOGGING_CATEGORY(lcCollect, "mubix.collect")
