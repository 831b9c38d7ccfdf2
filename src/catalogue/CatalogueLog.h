#pragma once

#include <QLoggingCategory>

// Log lines of the catalogue folder: "mubix.catalogue".
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)
