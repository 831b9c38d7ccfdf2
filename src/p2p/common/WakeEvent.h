#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace common {

// A worker thread's pause between passes that another thread can cut short: work handed over
// (a packet queued, room freed in a response) is taken up at once instead of at the next pass.
// A wake-up given while the thread is busy is kept, so the next wait returns at once.
class WakeEvent {
public:
    void Set();
    // Waits until Set or until the milliseconds have passed; true when it was woken.
    bool Wait(uint32_t milliseconds);

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool set_ = false;
};

} // namespace common
