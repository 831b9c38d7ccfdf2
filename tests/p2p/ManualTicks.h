#pragma once

#include "p2p/common/Clock.h"

#include <atomic>
#include <cstdint>

// Puts a hand-driven clock under GetTickCount for the life of the object.
class ManualTicks {
public:
    explicit ManualTicks(uint32_t start)
    {
        now().store(start);
        common::SetTickSource([] { return now().load(); });
    }
    ~ManualTicks() { common::SetTickSource(nullptr); }
    void Advance(uint32_t ms) { now().fetch_add(ms); }

private:
    static std::atomic<uint32_t>& now()
    {
        static std::atomic<uint32_t> ticks{0};
        return ticks;
    }
};
