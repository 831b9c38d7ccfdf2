#pragma once

#include <condition_variable>
#include <mutex>

// Bounds how many pictures decode at once: each decode holds a slot while it holds its pixels,
// and a thread that finds every slot taken waits for one. Decoding is where a picture costs its
// memory and most of its time, and the threads that fetch pictures come by the dozen. Any
// thread.
class PictureDecodeSlots {
public:
    explicit PictureDecodeSlots(int count);
    PictureDecodeSlots(const PictureDecodeSlots&) = delete;
    PictureDecodeSlots& operator=(const PictureDecodeSlots&) = delete;

    // The slots every picture decode of the process takes.
    static PictureDecodeSlots& shared();

    // Takes a slot, waiting until one is free.
    void acquire();
    // Gives a taken slot back.
    void release();

    int count() const { return m_count; }
    // How many slots are taken, and how many threads wait for one.
    int busy() const;
    int waiting() const;

    // A slot taken for the life of the object.
    class Held {
    public:
        explicit Held(PictureDecodeSlots& owner)
            : m_slots(owner)
        {
            m_slots.acquire();
        }
        ~Held() { m_slots.release(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        PictureDecodeSlots& m_slots;
    };

private:
    const int m_count;
    mutable std::mutex m_lock;
    std::condition_variable m_freed;
    int m_busy = 0;
    int m_waiting = 0;
};
