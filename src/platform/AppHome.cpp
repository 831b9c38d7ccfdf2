#include "platform/AppHome.h"

#include <QDir>
#include <QStorageInfo>
#include <QMutex>
#include <QStandardPaths>

namespace platform {

namespace {
QMutex g_homeMutex;
QString g_override;
std::function<void()> g_withoutOverride;
} // namespace

QString AppHome::path()
{
    std::function<void()> withoutOverride;
    {
        QMutexLocker lock(&g_homeMutex);
        if (!g_override.isEmpty())
            return g_override;
        withoutOverride = g_withoutOverride;
    }
    if (withoutOverride)
        withoutOverride();
    const QString env = qEnvironmentVariable("MUBIX_HOME");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/mubixHD"));
}

QString AppHome::documentsPath() { return path() + QStringLiteral("/Documents"); }

double AppHome::freeGigabytes() { return double(QStorageInfo(path()).bytesAvailable()) / 1024 / 1024 / 1024; }

double AppHome::totalGigabytes() { return double(QStorageInfo(path()).bytesTotal()) / 1024 / 1024 / 1024; }

QString AppHome::libraryPath() { return path() + QStringLiteral("/Library"); }

QString AppHome::cachesPath() { return path() + QStringLiteral("/Library/Caches"); }

QString AppHome::tmpPath() { return path() + QStringLiteral("/tmp"); }

bool AppHome::ensureBaseFolders()
{
    bool ok = true;
    for (const QString& dir : {documentsPath(), cachesPath(), tmpPath()})
        ok = QDir().mkpath(dir) && ok;
    return ok;
}

void AppHome::setOverride(const QString& path)
{
    QMutexLocker lock(&g_homeMutex);
    g_override = path.isEmpty() ? QString() : QDir::cleanPath(path);
}

void AppHome::setWithoutOverride(std::function<void()> handler)
{
    QMutexLocker lock(&g_homeMutex);
    g_withoutOverride = std::move(handler);
}

} // namespace platform
