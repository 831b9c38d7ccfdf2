#pragma once

#include <atomic>
#include <cstdint>

namespace common {

// A counter changed only by atomic read-modify-write operations.
class LockedCounter {
public:
    explicit LockedCounter(int32_t initial = 0)
        : value_(initial)
    {
    }

    int32_t Inc(int32_t n = 1) { return value_.fetch_add(n) + n; }
    int32_t Dec(int32_t n = 1) { return value_.fetch_sub(n) - n; }
    int32_t GetValue() const { return value_.load(); }

private:
    std::atomic<int32_t> value_;
};

} // namespace common
