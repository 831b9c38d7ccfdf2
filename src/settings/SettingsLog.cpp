/*
 * Defines the settings log category and shortens addresses for its lines.
 */
#include "settings/SettingsLog.h"

#include <QUrl>

Q_LOGGING_CATEGORY(lcSettings, "mubix.settings")

QString loggableUrl(const QString& url)
{
    return QUrl(url).toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}
