/*
 * One process-wide atomic flag carries the quit request from the signal handler to whatever polls
 * it, and stays set until reset().
 */
#include "platform/QuitSignal.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<bool> g_asked{false};
static_assert(std::atomic<bool>::is_always_lock_free, "marked from a signal handler");
} // namespace

void QuitSignal::markAsked() noexcept { g_asked.store(true); }

bool QuitSignal::asked() noexcept { return g_asked.load(); }

void QuitSignal::reset() noexcept { g_asked.store(false); }

} // namespace platform
