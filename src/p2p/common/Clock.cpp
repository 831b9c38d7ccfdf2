/*
 * Provides the time, sleep, file and trace helpers on top of POSIX calls. GetTickCount and
 * TraceAlways first look for a replacement function and fall back to the monotonic clock and
 * standard output. Both replacements are held in atomics, so they can be swapped while other
 * threads use them.
 */
#include <cstdarg>

#include "p2p/common/Clock.h"
#include "p2p/common/StringUtil.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <sys/time.h>
#include <unistd.h>
#include <utime.h>

namespace common {

namespace {
std::atomic<TickSource> tickSource{nullptr};
std::atomic<TraceSink> traceSink{nullptr};
} // namespace

int64_t Now()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * TimeSpanPerSecond() + ts.tv_nsec / 100;
}

void SetTickSource(TickSource source) { tickSource.store(source); }

void SetTraceSink(TraceSink sink) { traceSink.store(sink); }

} // namespace common

uint32_t GetTickCount()
{
    // The pointer is loaded once, so a concurrent reset to nullptr cannot come between the test
    // and the call.
    if (const common::TickSource source = common::tickSource.load())
        return source();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void Sleep(uint32_t milliseconds)
{
    // Keeps the microsecond product within 32 bits: 0x400000 ms is 4,194,304,000 us, just below
    // 2^32.
    constexpr uint32_t kSlice = 0x400000;
    while (milliseconds > 0) {
        const uint32_t slice = milliseconds < kSlice ? milliseconds : kSlice;
        usleep(static_cast<useconds_t>(slice) * 1000u);
        milliseconds -= slice;
    }
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool TouchFile(const std::string& path) { return utime(path.c_str(), nullptr) == 0; }

void TraceAlways(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = common::FormatV(format, args);
    va_end(args);
    // Empty text from a non-empty format means that formatting failed or produced nothing, and no
    // line is written. An empty format still yields a line.
    if (text.empty() && format && *format)
        return;
    if (const common::TraceSink sink = common::traceSink.load()) {
        sink(text.c_str());
        return;
    }
    std::printf("Log: %s\n", text.c_str());
    std::fflush(stdout);
}
