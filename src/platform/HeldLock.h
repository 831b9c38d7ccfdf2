#pragma once

namespace platform {

// Marks, while it lives, that the calling thread holds a lock (or runs work) that the main
// thread may wait for. Such a thread must not wait for a call on the main thread: each would
// wait for the other for good. performOnMain(fn, true) from such a thread ends the process,
// naming the lock, when the environment variable MUBIX_WAIT_CHECK is "abort" (every test
// executable sets it, so its children inherit it); otherwise it logs the call and waits.
class HeldLock {
public:
    // name is a literal; it names the lock in the failure.
    explicit HeldLock(const char* name);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    // The innermost lock the calling thread holds, or nullptr.
    static const char* innermost();
    // Called before a thread waits for the main thread: fails or logs as above when it holds one.
    static void checkNoneHeld(const char* wait);

private:
    const char* m_name;
    // The lock the thread held when this one was taken.
    const HeldLock* m_outer;
};

} // namespace platform
