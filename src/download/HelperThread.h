#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// A thread kept for as long as its owner, running one step at a time for it (a transfer's digest,
// its sync behind the writes) instead of a thread made and joined for every step: at each song's
// end the join waited for the thread's whole exit, its stack given back to the system among it,
// and the next song's start waited for a new one.
class HelperThread {
public:
    using Ticket = std::uint64_t;

    HelperThread();
    // Waits for the step running and ends the thread; a step's owner ends it first.
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Runs step on the thread once the steps started before it returned.
    Ticket start(std::function<void()> step);
    // Waits until the step of the ticket has returned.
    void wait(Ticket ticket);

private:
    void serve();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::function<void()> m_next;
    Ticket m_started = 0;
    Ticket m_finished = 0;
    bool m_stopping = false;
    std::thread m_thread;
};
