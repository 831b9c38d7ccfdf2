#pragma once

#include <QString>

namespace platform {

// Waits until what was written reaches the disk, so that a power cut cannot leave a file that a
// record already calls whole. Each failure is logged and answered false.
class DiskSync {
public:
    DiskSync() = delete;

    // The bytes of the file at path (not its times).
    static bool file(const QString& path);
    // The bytes of the file open at fd (not its times); path names it in the log.
    static bool descriptor(int fd, const QString& path);
    // The entries of the folder that holds path, so that a file renamed into it stays there.
    static bool folderOf(const QString& path);
};

} // namespace platform
