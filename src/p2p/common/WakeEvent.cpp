/*
 * Latches a wake-up flag under a mutex; several Sets before a Wait count as one.
 */
#include "p2p/common/WakeEvent.h"

#include <chrono>

namespace common {

void WakeEvent::Set()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (set_)
            return;
        set_ = true;
    }
    changed_.notify_one();
}

bool WakeEvent::Wait(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> hold(lock_);
    const bool woken = changed_.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return set_; });
    // Cleared after a time-out as well, before the lock is released.
    set_ = false;
    return woken;
}

} // namespace common
