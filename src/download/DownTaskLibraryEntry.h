#pragma once

#include "library/ManageAllMusic.h"

class DownTask;

// The library row of a downloaded song: its file name, the task's save path, hashes, duration,
// sizes, bit rate and the file's modification time, under the given origin.
class DownTaskLibraryEntry {
public:
    DownTaskLibraryEntry() = delete;

    static ManageAllMusic::NewRow rowOf(const DownTask& task, ManageAllMusic::Origin origin);
    // Enters the row; a refusal is logged and answered false.
    static bool add(const DownTask& task, ManageAllMusic::Origin origin);
};
