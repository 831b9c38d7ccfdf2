#pragma once

#include <functional>

namespace platform {

// True on the thread that runs the Qt main loop (or on any thread before the application exists).
bool isMainThread();

// Runs fn on the main thread. From the main thread itself fn runs inline, so a waiting call never
// deadlocks there; from another thread, wait blocks the caller until fn has run.
void performOnMain(std::function<void()> fn, bool wait = false);

} // namespace platform
