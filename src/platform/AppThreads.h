#pragma once

#include <functional>

namespace platform {

// Threads the application starts to do one job off the main thread and then end by themselves (a
// greeting, a login at launch, a play step handed off a tap). Each is owned here so that the
// application's end joins it: a thread left to run could wait for a main thread that no longer
// turns, and hold up exit() in the destruction of what it waits on, or wake into the static
// objects exit() is destroying.
class AppThreads {
public:
    // Runs job on a thread of its own; while the end joins the threads, no new one starts (the
    // job does not run, and false is answered).
    static bool start(std::function<void()> job);
    // The same for a job that waits for more work between its steps (a kept worker): the end
    // calls wake, before it joins, and wake must make job return once its step under way did.
    static bool start(std::function<void()> job, std::function<void()> wake);
    // Called by the application's end on the main thread: waits for every thread started here.
    // Meanwhile calls they make to the main thread are dropped and their sleeps on the clock are
    // cut short, so none waits for what the end no longer gives. Threads may be started again
    // afterwards (a later run in the same process).
    static void joinAll();
    // Threads started and not yet joined (those that ended are joined at the next start).
    static int count();
};

} // namespace platform
