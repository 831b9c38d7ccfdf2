#pragma once

#include "download/KeptThread.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Threads that do one step each on their own (the application's threads, which its end joins),
// counted so that the owner can refuse new ones and wait for the running ones before it goes
// away.
class DetachedThreads {
public:
    DetachedThreads() = default;
    DetachedThreads(const DetachedThreads&) = delete;
    DetachedThreads& operator=(const DetachedThreads&) = delete;

    // Runs job on a new thread; false (and nothing runs) once stopping, or while the application
    // ends.
    bool run(std::function<void()> job);
    // The same, on the one thread kept between jobs when it waits for one (see KeptThread), so a
    // job that comes again and again does not make a thread each time; on a new thread when that
    // one is busy, so no job waits behind another.
    bool runOnKept(std::function<void()> job);
    // Refuses new threads from now on.
    void stop();
    // Refuses new threads and waits until none runs and idle() (when given) holds. A thread may
    // be waiting for the main thread, so on the main thread the loop keeps turning meanwhile.
    void stopAndWait(const std::function<bool()>& idle = {});

private:
    bool start(std::function<void()> job, bool onKept);

    // Shared with the threads: a thread still leaving its count behind when the owner has stopped
    // waiting for it must not meet a freed lock.
    struct State {
        std::mutex lock;
        std::condition_variable done;
        int running = 0;
        bool stopping = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    KeptThread m_kept;
};
