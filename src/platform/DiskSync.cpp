/*
 * Opens a path where one is given, syncs it and logs the system's reason for a failure. Files go
 * through fdatasync and folders through fsync. A descriptor passed in by the caller stays open.
 */
#include "platform/DiskSync.h"

#include "platform/PlatformLog.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

bool syncDescriptor(int fd, const QString& path, bool dataOnly)
{
    int rc;
    do {
        // A signal may interrupt the sync before it is done, so it is asked again; other errors
        // end the loop.
        rc = dataOnly ? ::fdatasync(fd) : ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        qCWarning(lcPlatform, "%s did not reach the disk: %s", qPrintable(path), std::strerror(errno));
    return rc == 0;
}

bool syncPath(const QString& path, int flags, bool dataOnly)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcPlatform, "%s not opened to reach the disk: %s", qPrintable(path), std::strerror(errno));
        return false;
    }
    // The failure is logged inside this call, before close can change errno.
    const bool ok = syncDescriptor(fd, path, dataOnly);
    ::close(fd);
    return ok;
}

} // namespace

bool DiskSync::file(const QString& path) { return syncPath(path, O_RDONLY, true); }

bool DiskSync::descriptor(int fd, const QString& path) { return syncDescriptor(fd, path, true); }

// A folder's entries are its data; fdatasync is not defined on every file system for a folder,
// fsync is.
bool DiskSync::folderOf(const QString& path)
{
    return syncPath(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY, false);
}

} // namespace platform
