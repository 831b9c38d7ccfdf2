#pragma once

#include <QLoggingCategory>

// Log lines of the account folder: "mubix.account". Passwords and sign tokens never go here.
Q_DECLARE_LOGGING_CATEGORY(lcAccount)
