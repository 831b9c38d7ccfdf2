#pragma once

#include "library/LibraryDb.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Holds the library's queue as the start-up thread's open and schema steps hold it on a slow disk,
// from its making until release(). The hold ends by itself after a bound, so that code that waits
// for the library fails its test (heldToItsEnd()) instead of hanging it.
class LibraryHold {
public:
    LibraryHold()
        : m_holder([this] {
            LibraryDb::db()->runOnQueue([this] {
                std::unique_lock hold(m_lock);
                m_holding = true;
                m_changed.notify_all();
                m_heldToItsEnd = !m_changed.wait_for(hold, std::chrono::seconds(20), [this] { return m_released; });
            });
        })
    {
        std::unique_lock hold(m_lock);
        m_changed.wait(hold, [this] { return m_holding; });
    }
    ~LibraryHold() { release(); }
    LibraryHold(const LibraryHold&) = delete;
    LibraryHold& operator=(const LibraryHold&) = delete;

    // Whether the hold lasted its whole bound: something waited for the library meanwhile.
    bool heldToItsEnd()
    {
        std::lock_guard hold(m_lock);
        return m_heldToItsEnd;
    }
    // Lets the library answer, and waits until its queue is free again.
    void release()
    {
        {
            std::lock_guard hold(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
        if (m_holder.joinable())
            m_holder.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
    bool m_heldToItsEnd = false;
    std::thread m_holder;
};
