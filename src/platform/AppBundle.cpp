#include "platform/AppBundle.h"

#include "platform/FileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace platform {

namespace {
QMutex g_bundleMutex;
QString g_bundleOverride;
} // namespace

QString AppBundle::path()
{
    {
        QMutexLocker lock(&g_bundleMutex);
        if (!g_bundleOverride.isEmpty())
            return g_bundleOverride;
    }
    const QString env = qEnvironmentVariable("MUBIX_RESOURCES");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return besideExecutable();
}

QString AppBundle::besideExecutable()
{
    // The bundle lies beside the executable, or in a folder above it (the build tree links it
    // there, and test executables sit in sub-folders of the build tree).
    QDir dir(QCoreApplication::applicationDirPath());
    for (int level = 0; level < 4; ++level) {
        const QString candidate = dir.filePath(QStringLiteral("resources"));
        if (QFileInfo(candidate + QStringLiteral("/Info.plist")).isFile())
            return QDir::cleanPath(candidate);
        if (!dir.cdUp())
            break;
    }
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources"));
}

QString AppBundle::resourcePath(const QString& fileName)
{
    // Only plain names: a resource never lies outside the bundle.
    if (!FileName::isPlain(fileName))
        return {};
    const QString candidate = path() + QLatin1Char('/') + fileName;
    return QFileInfo(candidate).isFile() ? candidate : QString();
}

void AppBundle::setOverride(const QString& path)
{
    QMutexLocker lock(&g_bundleMutex);
    g_bundleOverride = path.isEmpty() ? QString() : QDir::cleanPath(path);
}

} // namespace platform
