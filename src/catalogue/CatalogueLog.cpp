/*
 * Defines the category under which the catalogue's warnings are logged.
 */
#include "catalogue/CatalogueLog.h"

Q_LOGGING_CATEGORY(lcCatalogue, "mubix.catalogue")
