/*
 * Defines the logging category that the download code writes its messages to.
 */
#include "download/DownloadLog.h"

Q_LOGGING_CATEGORY(lcDownload, "mubix.download")
