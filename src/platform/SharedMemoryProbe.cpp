/*
 * Tries out, on a throwaway file, what the web engine needs from its shared memory folder, and
 * turns the first step that fails into a state. The check goes from the file system's flags to
 * creating, sizing, mapping and writing the file. Each failure passes through one helper that logs
 * the step and sorts the error number.
 */
#include "platform/SharedMemoryProbe.h"

#include "platform/PlatformLog.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

QString& folderSlot()
{
    static QString folder;
    return folder;
}

SharedMemoryProbe::State stateOfError(int error)
{
    switch (error) {
    case EROFS:
    case EACCES:
    case EPERM: return SharedMemoryProbe::State::ReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return SharedMemoryProbe::State::Full;
    default: return SharedMemoryProbe::State::Unusable;
    }
}

SharedMemoryProbe::State failed(const QString& folder, const char* step, int error)
{
    // The error number comes in by value, so logging cannot change it before it is sorted.
    qCWarning(lcPlatform).noquote() << "the web engine is not loaded: its shared memory folder" << folder << "cannot"
                                    << step << std::strerror(error);
    return stateOfError(error);
}

// Sized with its blocks taken (a sparse file would fail only when the engine writes it), mapped
// and written as the engine does.
SharedMemoryProbe::State sizeAndMap(int fd, const QString& folder)
{
    // posix_fallocate returns its error and does not set errno, unlike the mmap call below.
    if (const int error = ::posix_fallocate(fd, 0, SharedMemoryProbe::kNeededBytes))
        return failed(folder, "size a file:", error);
    void* mapped = ::mmap(nullptr, SharedMemoryProbe::kNeededBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED)
        return failed(folder, "map a file:", errno);
    // Writes the last byte, offset 4194303 of 4194304; volatile keeps the compiler from dropping a
    // store that nothing reads.
    static_cast<volatile char*>(mapped)[SharedMemoryProbe::kNeededBytes - 1] = 1;
    ::munmap(mapped, SharedMemoryProbe::kNeededBytes);
    return SharedMemoryProbe::State::Usable;
}

} // namespace

SharedMemoryProbe::State SharedMemoryProbe::check(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs fs {};
    if (::statvfs(path.constData(), &fs) != 0)
        return failed(folder, "be read:", errno);
    if ((fs.f_flag & ST_RDONLY) != 0)
        return failed(folder, "take a file:", EROFS);
    // mkostemp replaces the X's in this buffer, so the unlink below gets the real name.
    QByteArray name = path + "/.mubixHD-probe-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return failed(folder, "take a file:", errno);
    ::unlink(name.constData());
    // The file has no name by now, so its blocks are freed once it is unmapped and closed, even if
    // the process dies midway.
    const State state = sizeAndMap(fd, folder);
    ::close(fd);
    return state;
}

QString SharedMemoryProbe::folder()
{
    const QString& set = folderSlot();
    return set.isEmpty() ? QStringLiteral("/dev/shm") : set;
}

void SharedMemoryProbe::setFolder(const QString& folder) { folderSlot() = folder; }

} // namespace platform
