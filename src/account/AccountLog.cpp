/*
 * Defines the logging category that the account code writes to.
 */
#include "account/AccountLog.h"

Q_LOGGING_CATEGORY(lcAccount, "mubix.account")
