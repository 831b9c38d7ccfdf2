#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

// Threads that are started and left to run on their own, counted so that the owner can refuse
// new ones and wait for the running ones before it goes away.
class DetachedThreads {
public:
    DetachedThreads() = default;
    DetachedThreads(const DetachedThreads&) = delete;
    DetachedThreads& operator=(const DetachedThreads&) = delete;

    // Runs job on a new detached thread; false (and nothing runs) once stopping.
    bool run(std::function<void()> job);
    // Refuses new threads from now on.
    void stop();
    // Refuses new threads and waits until none runs and idle() (when given) holds. A thread may
    // be waiting for the main thread, so on the main thread the loop keeps turning meanwhile.
    void stopAndWait(const std::function<bool()>& idle = {});

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    int m_running = 0;
    bool m_stopping = false;
};
