#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// Threads that run tasks one at a time each and, between tasks, wait parked for the next one:
// a task handed over wakes an idle thread, and only when none is idle is a new thread started.
// Starting a thread for every task costs its creation and its first wake-up on the way of the
// task, which on a busy machine is the larger part of a short one. The threads end, after the
// tasks handed over, when the object goes.
class ParkedThreads {
public:
    ParkedThreads() = default;
    ~ParkedThreads();
    ParkedThreads(const ParkedThreads&) = delete;
    ParkedThreads& operator=(const ParkedThreads&) = delete;

    void run(std::function<void()> task);
    // Whether every task handed over has ended.
    bool idle() const;
    // Threads started so far (each parked or busy).
    std::size_t threadCount() const;

private:
    void work();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::list<std::thread> m_threads;
    std::size_t m_parked = 0;
    std::size_t m_busy = 0;
    bool m_quit = false;
};
