#pragma once

#include <thread>

// A disk that stops answering, for this test program while the object lives: every fsync and
// fdatasync of another thread waits until release() (or the object's end). A sync asked by the
// thread that made the object is not held, only counted: that thread is the window's, which
// must never wait for the disk, and a count fails a test where a hang would only stop it.
class HangingDisk {
public:
    HangingDisk();
    ~HangingDisk();
    HangingDisk(const HangingDisk&) = delete;
    HangingDisk& operator=(const HangingDisk&) = delete;

    // Syncs asked by the thread that made the object.
    int syncsOfTheMakingThread() const;
    // Lets every held sync go on, and those that come after.
    void release();
};
