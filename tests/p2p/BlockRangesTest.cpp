/*
 * Pins down how a set of (start, length) ranges merges what is added and how it answers queries
 * about a span, split into held and missing pieces.
 */
#include "p2p/common/CBlockRanges.h"

#include <gtest/gtest.h>

using mubix_p2p::detail::CBlockRanges;
using Ranges = std::vector<CBlockRanges::Range>;

namespace {
Ranges held(std::initializer_list<CBlockRanges::Range> adds)
{
    CBlockRanges set;
    for (auto [s, n] : adds)
        set.AddRange(s, n);
    Ranges out;
    set.GetRanges(out);
    return out;
}
} // namespace

TEST(BlockRangesTest, AddingMergesTouchingAndOverlappingRanges)
{
    EXPECT_EQ(held({{0, 10}, {10, 10}}), (Ranges{{0, 20}}));
    // Position 10 is held by neither range, so a gap of one keeps them apart; in the row above, 0
    // + 10 meets 10 and they join.
    EXPECT_EQ(held({{0, 10}, {11, 9}}), (Ranges{{0, 10}, {11, 9}}));
    EXPECT_EQ(held({{0, 10}, {5, 3}}), (Ranges{{0, 10}}));
    // The last range runs from 8 to 30, so it joins the first and swallows the two between.
    EXPECT_EQ(held({{0, 10}, {12, 3}, {20, 5}, {8, 22}}), (Ranges{{0, 30}}));
    EXPECT_EQ(held({{12, 3}, {0, 12}}), (Ranges{{0, 15}}));
    EXPECT_EQ(held({{20, 5}, {0, 3}, {2, 19}}), (Ranges{{0, 25}}));
    // An empty range added to an empty set is kept, not dropped.
    EXPECT_EQ(held({{40, 0}}), (Ranges{{40, 0}}));
}

TEST(BlockRangesTest, MatchingSplitsASpanIntoPresentAndMissingPieces)
{
    CBlockRanges set;
    set.AddRange(0, 10);
    set.AddRange(20, 10);
    EXPECT_EQ(set.ValidLengthFrom(5), 5);
    EXPECT_EQ(set.ValidLengthFrom(10), 0);
    EXPECT_EQ(set.ValidLengthFrom(25), 5);
    EXPECT_EQ(set.ValidLengthFrom(-5), 0);

    Ranges present, missing;
    EXPECT_TRUE(set.MatchRange(5, 20, present));
    EXPECT_EQ(present, (Ranges{{5, 5}, {20, 5}}));
    EXPECT_TRUE(set.MatchInvalidRange(5, 20, missing));
    EXPECT_EQ(missing, (Ranges{{10, 10}}));

    // present still holds two pieces from the query above, so this also shows that a failed match
    // clears its output.
    EXPECT_FALSE(set.MatchRange(40, 10, present));
    EXPECT_TRUE(present.empty());
    EXPECT_TRUE(set.MatchInvalidRange(40, 10, missing));
    EXPECT_EQ(missing, (Ranges{{40, 10}}));

    for (int64_t n : {0, -4}) {
        EXPECT_FALSE(set.MatchRange(0, n, present));
        EXPECT_FALSE(set.MatchInvalidRange(0, n, missing));
        EXPECT_TRUE(present.empty() && missing.empty());
    }
    EXPECT_TRUE(set.MatchInvalidRange(0, 40, missing));
    EXPECT_EQ(missing, (Ranges{{10, 10}, {30, 10}}));
}
