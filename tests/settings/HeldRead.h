#pragma once

#include <QString>

// A kept file whose first reader stands still, for this test program while the object lives: the
// first thread that looks at an open file of the path (its fstat) waits there until release() or
// the object's end. Any other file, and every later look, passes.
class HeldRead {
public:
    explicit HeldRead(const QString& path);
    ~HeldRead();
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    // Whether a reader stands in its look at the file, within timeoutMs.
    bool waitForReader(int timeoutMs);
    // Lets the reader go on.
    void release();
};
