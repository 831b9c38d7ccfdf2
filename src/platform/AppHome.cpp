#include "platform/AppHome.h"

#include "platform/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {
QMutex g_homeMutex;
QString g_override;
std::function<void()> g_withoutOverride;
std::function<void()> g_beforeOverrideChange;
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

namespace {

constexpr double kGigabyte = 1024.0 * 1024 * 1024;

// The figures of the home's file system, asked of the kernel for the nearest folder of the home's
// path that exists (before the first start, the home itself does not). The mount table that Qt's
// storage lookup reads names no mount for the root of a changed-root system or of some
// containers, and its "unknown" of -1 read as a full disk, which refused every download.
bool homeFileSystem(struct statvfs& fs, QString* folder = nullptr)
{
    QString at = AppHome::path();
    for (;;) {
        if (::statvfs(QFile::encodeName(at).constData(), &fs) == 0) {
            if (folder)
                *folder = at;
            return true;
        }
        const QString up = QFileInfo(at).path();
        if (up == at) {
            qCWarning(lcPlatform) << "the file system of the home is unknown:" << AppHome::path();
            return false;
        }
        at = up;
    }
}

} // namespace

double AppHome::freeGigabytes()
{
    struct statvfs fs {};
    return homeFileSystem(fs) ? double(fs.f_bavail) * double(fs.f_frsize) / kGigabyte : 0;
}

double AppHome::totalGigabytes()
{
    struct statvfs fs {};
    return homeFileSystem(fs) ? double(fs.f_blocks) * double(fs.f_frsize) / kGigabyte : 0;
}

AppHome::WriteState AppHome::writeState()
{
    struct statvfs fs {};
    QString folder;
    if (!homeFileSystem(fs, &folder))
        return WriteState::Writable; // unknown: the writes themselves tell
    if ((fs.f_flag & ST_RDONLY) != 0 || ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return WriteState::ReadOnly;
    if (double(fs.f_bavail) * double(fs.f_frsize) < double(kFullBelowBytes))
        return WriteState::Full;
    return WriteState::Writable;
}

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
    std::function<void()> beforeChange;
    {
        QMutexLocker lock(&g_homeMutex);
        beforeChange = g_beforeOverrideChange;
    }
    if (beforeChange)
        beforeChange();
    QMutexLocker lock(&g_homeMutex);
    g_override = path.isEmpty() ? QString() : QDir::cleanPath(path);
}

void AppHome::setBeforeOverrideChange(std::function<void()> handler)
{
    QMutexLocker lock(&g_homeMutex);
    g_beforeOverrideChange = std::move(handler);
}

void AppHome::setWithoutOverride(std::function<void()> handler)
{
    QMutexLocker lock(&g_homeMutex);
    g_withoutOverride = std::move(handler);
}

} // namespace platform
