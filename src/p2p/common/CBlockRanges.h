#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace mubix_p2p::detail {

// The byte ranges of a file that are present. Held ranges neither overlap nor touch.
class CBlockRanges {
public:
    using Range = std::pair<int64_t, int64_t>; // (start, length)

    void AddRange(int64_t start, int64_t length);
    int64_t ValidLengthFrom(int64_t position) const;
    bool MatchRange(int64_t start, int64_t length, std::vector<Range>& present) const;
    bool MatchInvalidRange(int64_t start, int64_t length, std::vector<Range>& missing) const;
    void GetRanges(std::vector<Range>& ranges) const;
    void Clear() { ranges_.clear(); }
    bool IsEmpty2() const { return ranges_.empty(); }

private:
    std::map<int64_t, int64_t> ranges_; // start -> end (exclusive)
};

} // namespace mubix_p2p::detail
