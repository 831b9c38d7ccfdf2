/*
 * Gives the category declared in the header its one definition.
 */
#include "commonview/CommonViewLog.h"

Q_LOGGING_CATEGORY(lcCommonView, "mubix.commonview")
