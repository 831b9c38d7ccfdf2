/*
 * Checks on disk for the web engine's helper program and its resource file, and names the first
 * one absent. Each gets a list of candidate paths, and one regular file among them is enough.
 * Nothing is cached, so a file put in place later is found by the next call.
 */
#include "platform/WebEngineFiles.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <algorithm>

namespace platform {

namespace {

constexpr const char* kHelper = "QtWebEngineProcess";
constexpr const char* kResources = "qtwebengine_resources.pak";

QStringList helperPlaces()
{
    const QString set = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // The variable holds the path of the helper file itself and replaces the default places: with
    // a wrong value the helper counts as missing even if Qt's folders have it.
    if (!set.isEmpty())
        return {set};
    const QString name = QLatin1String(kHelper);
    return {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QLatin1Char('/') + name,
            QLibraryInfo::path(QLibraryInfo::BinariesPath) + QLatin1Char('/') + name,
            QCoreApplication::applicationDirPath() + QLatin1Char('/') + name};
}

QStringList resourcePlaces()
{
    const QString set = qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH");
    // Unlike the helper's variable, this one names a folder, to which the loop below appends the
    // file name.
    const QStringList folders = !set.isEmpty()
        ? QStringList{set}
        : QStringList{QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources"),
                      QLibraryInfo::path(QLibraryInfo::DataPath), QCoreApplication::applicationDirPath(),
                      QDir::homePath() + QStringLiteral("/.") + QCoreApplication::applicationName()};
    QStringList places;
    for (const QString& folder : folders)
        places << folder + QLatin1Char('/') + QLatin1String(kResources);
    return places;
}

bool anyThere(const QStringList& places, const char* what)
{
    if (std::any_of(places.cbegin(), places.cend(), [](const QString& p) { return QFileInfo(p).isFile(); }))
        return true;
    qCWarning(lcPlatform).noquote() << "the web engine is not loaded: no" << what << "in"
                                    << places.join(QStringLiteral(", "));
    return false;
}

} // namespace

QString WebEngineFiles::missing()
{
    // A missing helper ends the check, so one call logs at most one warning.
    if (!anyThere(helperPlaces(), kHelper))
        return QLatin1String(kHelper);
    if (!anyThere(resourcePlaces(), kResources))
        return QLatin1String(kResources);
    return QString();
}

} // namespace platform
