#pragma once

#include <QLoggingCategory>

// Log lines of the download folder: "mubix.download".
Q_DECLARE_LOGGING_CATEGORY(lcDownload)
