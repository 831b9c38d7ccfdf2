#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// Whether the web engine can make the shared memory its pages are drawn and passed through: files
// it makes, sizes and maps in /dev/shm. Where it cannot make one (/dev/shm read-only, or not
// there) the engine ends the whole process at its first page; where it can make too little (a
// full /dev/shm) its pages fail as if the network had. The engine is not loaded then.
class SharedMemoryProbe {
public:
    enum class State { Usable, ReadOnly, Full, Unusable };

    // Free room the engine is given: one activity page in the window took some 650 KiB of it,
    // so this leaves room for larger pages and for the engine's own messages.
    static constexpr qint64 kNeededBytes = 4 * 1024 * 1024;

    // Makes a file in the folder, sizes it to kNeededBytes, maps it and writes it, then removes it.
    // A folder that fails is named in the log with the cause.
    static State check(const QString& folder);
    // The folder the engine keeps its shared memory in: /dev/shm, or the one a test set.
    static QString folder();
    // Tests stand a folder of their own in for /dev/shm; an empty one restores it.
    static void setFolder(const QString& folder);
};

} // namespace platform
