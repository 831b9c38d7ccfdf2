#pragma once

#include <cstdlib>

// A test that runs a test of its own executable as a child names that test with --gtest_filter.
// The child must run it whole: a share of the tests handed to this process (the test run's shards,
// GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX in the environment) would otherwise share out the
// child's one test too, and most shards would run nothing. This process read them at its start.
inline void leaveTheShardToThisProcess()
{
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        ::unsetenv(name);
}
