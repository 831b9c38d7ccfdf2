#pragma once

#include <functional>
#include <memory>
#include <mutex>

// One of the application's threads (platform::AppThreads) kept between the steps handed to it: a
// step that comes while it waits starts on it at once, where a thread made for each step put its
// making, its first allocations and the join of the one before between two songs of a download.
// It waits until its owner ends it or the application's end wakes it, so the end's join finds it
// returning rather than waiting for a step that never comes.
class KeptThread {
public:
    KeptThread() = default;
    // Ends the thread; a step under way runs on.
    ~KeptThread();
    KeptThread(const KeptThread&) = delete;
    KeptThread& operator=(const KeptThread&) = delete;

    // Runs step on the kept thread when it waits for one (making it when there is none) and
    // answers true. False when it is busy with a step, or no thread starts while the application
    // ends: step is then left with the caller.
    bool offer(std::function<void()>& step);
    // The thread returns once its step under way did; a later offer makes a new one.
    void end();

private:
    struct Turn;

    std::mutex m_lock;
    std::shared_ptr<Turn> m_turn; // the thread's, shared with it
};
