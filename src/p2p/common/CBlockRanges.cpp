/*
 * Records which bytes are present as a map from start to exclusive end, while callers pass and
 * receive (start, length) pairs. AddRange merges on insertion, so a lookup has to examine just the
 * one range at or before a position and then those that follow it. MatchInvalidRange derives the
 * gaps from what MatchRange finds. The class takes no lock, so callers that share an object
 * between threads must serialise their calls.
 */
#include "p2p/common/CBlockRanges.h"

#include <algorithm>

namespace mubix_p2p::detail {

void CBlockRanges::AddRange(int64_t start, int64_t length)
{
    const int64_t end = start + length;
    auto it = ranges_.upper_bound(start);
    // A range that ends exactly at start is extended, not left as a neighbour: with [0, 10) held,
    // adding (10, 5) gives [0, 15).
    if (it == ranges_.begin() || std::prev(it)->second < start) {
        it = ranges_.emplace(start, end).first;
    } else {
        it = std::prev(it);
        it->second = std::max(it->second, end);
    }
    // The grown range may now reach later ones, which are absorbed and erased. With [0, 10) and
    // [20, 30) held, adding (10, 10) ends as [0, 30).
    for (auto next = std::next(it); next != ranges_.end() && it->second >= next->first; next = ranges_.erase(next))
        it->second = std::max(it->second, next->second);
}

int64_t CBlockRanges::ValidLengthFrom(int64_t position) const
{
    auto it = ranges_.upper_bound(position);
    if (it == ranges_.begin())
        return 0;
    --it;
    return position < it->second ? it->second - position : 0;
}

bool CBlockRanges::MatchRange(int64_t start, int64_t length, std::vector<Range>& present) const
{
    present.clear();
    if (length <= 0 || ranges_.empty())
        return false;
    const int64_t end = start + length;
    auto it = ranges_.upper_bound(start);
    // upper_bound skips a range that begins at or before start, so that one is checked separately
    // and clipped at both ends.
    if (it != ranges_.begin()) {
        auto prev = std::prev(it);
        if (prev->second > start) {
            const int64_t s = std::max(prev->first, start), e = std::min(prev->second, end);
            if (e > s)
                present.emplace_back(s, e - s);
        }
    }
    for (; it != ranges_.end() && it->first < end; ++it)
        present.emplace_back(it->first, std::min(it->second, end) - it->first);
    return !present.empty();
}

bool CBlockRanges::MatchInvalidRange(int64_t start, int64_t length, std::vector<Range>& missing) const
{
    missing.clear();
    if (length <= 0)
        return false;
    std::vector<Range> present;
    // The result can be ignored: with nothing present, the cursor stays at start and the whole
    // request is reported missing. For request (0, 30) with [10, 20) present, the gaps are (0, 10)
    // and (20, 10).
    MatchRange(start, length, present);
    int64_t cursor = start;
    for (const Range& piece : present) {
        if (piece.first > cursor)
            missing.emplace_back(cursor, piece.first - cursor);
        cursor = piece.first + piece.second;
    }
    if (cursor < start + length)
        missing.emplace_back(cursor, start + length - cursor);
    return !missing.empty();
}

void CBlockRanges::GetRanges(std::vector<Range>& ranges) const
{
    ranges.clear();
    for (const auto& [s, e] : ranges_)
        ranges.emplace_back(s, e - s);
}

} // namespace mubix_p2p::detail
