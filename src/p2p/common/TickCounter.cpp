/*
 * Starts a millisecond timer and tests whether its interval has passed.
 */
#include "p2p/common/TickCounter.h"

#include "p2p/common/Clock.h"

namespace common {

void TickCounter::Start()
{
    const uint32_t now = GetTickCount();
    // 0 marks a timer not started, so tick 0 is stored as 1.
    start_ = now == 0 ? 1 : now;
}

bool TickCounter::HasArrival() const
{
    return IsStarted() && static_cast<uint32_t>(GetTickCount() - start_) >= interval_;
}

} // namespace common
