/*
 * Defines the logging category that the shell's log lines go through.
 */
#include "screens/shell/ShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "mubix.shell")
