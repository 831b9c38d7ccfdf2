#pragma once

#include <functional>

namespace platform {

// True on the thread that runs the Qt main loop (or on any thread before the application exists).
bool isMainThread();

// Runs fn on the main thread. From the main thread itself fn runs inline, so a waiting call never
// deadlocks there; from another thread, wait blocks the caller until fn has run, or until the
// main thread takes no more calls (fn then never runs).
void performOnMain(std::function<void()> fn, bool wait = false);

// A call a thread would wait for but may not (it holds what the main thread may wait for,
// HeldLock; the jobs of AppThreads do): it is posted and the caller goes on, and it is dropped as
// a waited call would be, when the main thread closes to calls (the application's end) before it
// runs. On the main thread fn runs at once. Whatever the caller does after it must not need fn to
// have run.
void performOnMainUnlessClosed(std::function<void()> fn);

// For code reached both from threads that may wait for the main thread and from threads that may
// not: performOnMain(fn, true) where the calling thread may wait, performOnMainUnlessClosed(fn)
// where it may not.
void performOnMainWaitingWhereAllowed(std::function<void()> fn);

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
