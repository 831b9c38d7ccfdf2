#pragma once

#include "support/ProcessEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

// Runs work on a thread of its own, as the application runs blocking clients (which refuse the
// main thread), while the main loop turns; returns what work returns. Work still running after
// timeoutMs fails the test and ends the process at once: it still uses the test's objects, so
// the test can neither go on nor wait for it, and a hung run tells nothing.
template <typename Work> auto offMain(Work work, int timeoutMs = 30000)
{
    auto done = std::async(std::launch::async, std::move(work));
    const bool finished = processEventsUntil(
        [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, timeoutMs);
    if (!finished) {
        ADD_FAILURE() << "work off the main thread did not finish within " << timeoutMs << " ms";
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    return done.get();
}
