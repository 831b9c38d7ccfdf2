#pragma once

#include <functional>

namespace platform {

// True on the thread that runs the Qt main loop (or on any thread before the application exists).
bool isMainThread();

// Runs fn on the main thread. From the main thread itself fn runs inline, so a waiting call never
// deadlocks there; from another thread, wait blocks the caller until fn has run, or until the
// main thread takes no more calls (fn then never runs).
void performOnMain(std::function<void()> fn, bool wait = false);

// Queues fn for the main thread's loop behind the calls queued there already, from any thread,
// the main thread too.
void postToMain(std::function<void()> fn);

// The application's end: the main thread delivers no more calls, so callers that wait for one
// (or start to) go on without it, instead of holding up the threads the end waits for. Tests
// open the calls again with false.
void setMainThreadClosing(bool closing);
bool mainThreadClosing();

// Runs fn with the main thread closed to calls, then opens it again as it was: for a main thread
// that waits for threads to end which may be waiting for a call on it meanwhile.
void whileMainThreadClosed(const std::function<void()>& fn);

} // namespace platform
