#pragma once

#include "platform/AppHome.h"

#include <QString>

// What the window says when the home takes no writes: the disk is full or only read. The same
// words tell it at the start and when a write is refused while the application runs.
class DiskStateText {
public:
    DiskStateText() = delete;

    // The text for a home that takes no writes; empty for one that does.
    static QString of(platform::AppHome::WriteState home);
    // The text for a write refused with this errno: no room (a full disk, a quota, a file-size
    // limit) or a read-only file system or folder; empty for any other cause.
    static QString ofWriteError(int error);
};
