#pragma once

#include <cstdint>
#include <string>

namespace common {

// The clock counts in 100-ns units.
constexpr int64_t TimeSpanPerSecond() { return 10000000; }
// Wall-clock time in 100-ns units since 1 January 1970 (for dates only, never for durations).
int64_t Now();
// The source of GetTickCount: milliseconds of the monotonic clock cut to 32 bits by default.
// Tests put a manual clock here; nullptr restores the default.
using TickSource = uint32_t (*)();
void SetTickSource(TickSource source);
// Where TraceAlways's lines go (the text, without "Log: " or a newline): the application hands
// them to its trace log. nullptr restores standard output.
using TraceSink = void (*)(const char* text);
void SetTraceSink(TraceSink sink);

} // namespace common

// Milliseconds of a monotonic clock, wrapping every 49.7 days: the time base of the core.
// Durations are unsigned differences of two readings.
uint32_t GetTickCount();
void Sleep(uint32_t milliseconds);
bool DeleteFile(const std::string& path);
bool TouchFile(const std::string& path);
// Writes "Log: " + the formatted text + a newline to standard output, or hands the text to the
// trace sink when one is set.
void TraceAlways(const char* format, ...) __attribute__((format(printf, 1, 2)));
