#pragma once

#include <pthread.h>

namespace common {

// A non-recursive mutex. The flag is accepted and ignored: every Locker is the same kind.
class Locker {
public:
    explicit Locker(bool recursive = false);
    ~Locker();
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

    void Lock() { pthread_mutex_lock(&mutex_); }
    void Unlock() { pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_;
};

// Locks for the extent of a block.
template <class L> class AutoLockerBase {
public:
    explicit AutoLockerBase(L& lock)
        : lock_(lock)
    {
        lock_.Lock();
    }
    ~AutoLockerBase() { lock_.Unlock(); }
    AutoLockerBase(const AutoLockerBase&) = delete;
    AutoLockerBase& operator=(const AutoLockerBase&) = delete;

private:
    L& lock_;
};

// Unlocks for the extent of a block inside a locked region, to call out of it.
template <class L> class AutoUnlockerBase {
public:
    explicit AutoUnlockerBase(L& lock)
        : lock_(lock)
    {
        lock_.Unlock();
    }
    ~AutoUnlockerBase() { lock_.Lock(); }
    AutoUnlockerBase(const AutoUnlockerBase&) = delete;
    AutoUnlockerBase& operator=(const AutoUnlockerBase&) = delete;

private:
    L& lock_;
};

using AutoLocker = AutoLockerBase<Locker>;
using AutoUnlocker = AutoUnlockerBase<Locker>;

} // namespace common
