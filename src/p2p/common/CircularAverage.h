#pragma once

#include <cstdint>
#include <vector>

namespace common {

// The average of the last n samples.
class CircularAverage {
public:
    explicit CircularAverage(uint32_t count);

    void Push(int64_t sample);
    int64_t GetAverage() const;
    bool IsFullCircular() const { return samples_.size() == count_; }
    void Clear();

private:
    uint32_t count_;
    std::vector<int64_t> samples_;
    int64_t sum_ = 0;
    int32_t index_ = -1;
};

} // namespace common
