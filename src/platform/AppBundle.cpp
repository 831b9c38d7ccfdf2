#include "platform/AppBundle.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace platform {

namespace {
QMutex g_bundleMutex;
QString g_override;
} // namespace

QString AppBundle::path()
{
    {
        QMutexLocker lock(&g_bundleMutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    const QString env = qEnvironmentVariable("MUBIX_RESOURCES");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return QStringLiteral(MUBIX_RESOURCES_DIR);
}

QString AppBundle::resourcePath(const QString& fileName)
{
    // Only plain names: a resource never lies outside the bundle.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".."))
        return {};
    const QString candidate = path() + QLatin1Char('/') + fileName;
    return QFileInfo(candidate).isFile() ? candidate : QString();
}

void AppBundle::setOverride(const QString& path)
{
    QMutexLocker lock(&g_bundleMutex);
    g_override = path.isEmpty() ? QString() : QDir::cleanPath(path);
}

} // namespace platform
