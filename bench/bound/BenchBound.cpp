// Linked into every benchmark: the process ends after a bound of wall time, so a benchmark that
// hangs fails (exit status 124, as `timeout` gives) instead of running for ever. The bound is
// MUBIX_BENCH_BOUND_S seconds, 20 minutes unless set; 0 lifts it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

long boundSeconds()
{
    const char* text = std::getenv("MUBIX_BENCH_BOUND_S");
    if (!text || !*text)
        return 20 * 60;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    if (*end != '\0' || seconds < 0) {
        std::fprintf(stderr, "MUBIX_BENCH_BOUND_S=%s is not a number of seconds; the bound stays 20 minutes\n", text);
        return 20 * 60;
    }
    return seconds;
}

struct Bound {
    Bound()
    {
        const long seconds = boundSeconds();
        if (seconds == 0)
            return;
        std::thread([seconds] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            std::fprintf(stderr, "the benchmark still ran after %ld s (MUBIX_BENCH_BOUND_S): ended as hung\n", seconds);
            std::fflush(nullptr);
            std::_Exit(124);
        }).detach();
    }
};

const Bound g_bound;

} // namespace
