#pragma once

#include <cstdint>

namespace common {

// A millisecond timer over GetTickCount; unsigned arithmetic makes the clock's wrap harmless.
class TickCounter {
public:
    void Reset()
    {
        start_ = 0;
        interval_ = 0;
    }
    void SetInterval(uint32_t ms) { interval_ = ms; }
    void Start();
    bool NotStarted() const { return start_ == 0; }
    bool IsFirst() const { return start_ == 0; }
    bool IsStarted() const { return start_ != 0; }
    bool HasArrival() const;
    bool NotArrival() const { return IsStarted() && !HasArrival(); }
    bool FirstOrArrival() const { return NotStarted() || HasArrival(); }

private:
    uint32_t start_ = 0;
    uint32_t interval_ = 0;
};

} // namespace common
