#pragma once

#include <QLoggingCategory>
#include <QString>

// Log lines of the settings folder: "mubix.settings".
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

// An address as it may appear in a log: without query, fragment or user, which may carry a secret.
QString loggableUrl(const QString& url);
