/*
 * Keeps a running sum next to a ring of samples, so an average needs no loop over them. Until the
 * ring is full, the average covers just the samples pushed so far.
 */
#include "p2p/common/CircularAverage.h"

#include <cassert>
#include <cstddef>

namespace common {

CircularAverage::CircularAverage(uint32_t count)
    : count_(count)
{
    assert(count > 0);
    samples_.reserve(count);
}

void CircularAverage::Push(int64_t sample)
{
    if (samples_.size() < count_) {
        samples_.push_back(sample);
        sum_ += sample;
        ++index_;
        return;
    }
    // index_ marks the newest sample, so the next slot holds the oldest. With 1, 2, 3 in a ring of
    // three, pushing 10 replaces the 1 and the sum goes from 6 to 15.
    index_ = (index_ + 1) % static_cast<int32_t>(count_);
    sum_ -= samples_[static_cast<std::size_t>(index_)];
    samples_[static_cast<std::size_t>(index_)] = sample;
    sum_ += sample;
}

int64_t CircularAverage::GetAverage() const
{
    return samples_.empty() ? 0 : sum_ / static_cast<int64_t>(samples_.size());
}

void CircularAverage::Clear()
{
    samples_.clear();
    sum_ = 0;
    index_ = -1;
}

} // namespace common
