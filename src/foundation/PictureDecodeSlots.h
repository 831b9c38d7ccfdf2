#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Bounds the pictures that decode at once: each decode holds a slot, and the bytes it counts,
// while it holds its pixels. A thread waits while every slot is taken, or while its bytes would
// take those held beyond the budget (a decode that runs alone is let through whatever it
// counts: the bound on one decode is PictureDecoder's). Decoding is where a picture costs its
// memory and most of its time, and the threads that fetch pictures come by the dozen. The main
// thread never waits: it enters at once, and its bytes hold the others back. At the
// application's end the slots close: the decodes still waiting, and those that come later, are
// not run, and a decode under way that asks closed() as it goes (a JPEG's) stops, so the end
// waits for little more than the rows being decoded. Any thread.
class PictureDecodeSlots {
public:
    PictureDecodeSlots(int count, qint64 budget);
    PictureDecodeSlots(const PictureDecodeSlots&) = delete;
    PictureDecodeSlots& operator=(const PictureDecodeSlots&) = delete;

    // The slots every picture decode of the process takes.
    static PictureDecodeSlots& shared();

    // Takes a slot for a decode that holds the given bytes, waiting until one is free and the
    // bytes fit: true once taken, false when the slots are (or become, while it waits) closed.
    bool acquire(qint64 bytes = 0);
    // Takes a slot and the bytes without waiting, over the count and the budget if need be (the
    // main thread's decode); false when the slots are closed.
    bool enter(qint64 bytes);
    // Gives a taken slot and its bytes back.
    void release(qint64 bytes = 0);
    // Closes the slots (the application's end), waking every thread that waits for one; tests
    // open them again with false.
    void setClosed(bool closed);
    // Whether the slots are closed: a decode under way that can stop asks it as it goes.
    bool closed() const { return m_closed; }

    int count() const { return m_count; }
    qint64 budget() const { return m_budget; }
    // How many slots are taken, the bytes they hold, and how many threads wait for one.
    int busy() const;
    qint64 heldBytes() const;
    int waiting() const;

    // A slot taken for the life of the object, unless the slots were closed; the main thread's
    // is entered without waiting.
    class Held {
    public:
        explicit Held(PictureDecodeSlots& owner, qint64 bytes = 0, bool wait = true)
            : m_slots(owner)
            , m_bytes(bytes)
            , m_held(wait ? owner.acquire(bytes) : owner.enter(bytes))
        {
        }
        ~Held()
        {
            if (m_held)
                m_slots.release(m_bytes);
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        bool held() const { return m_held; }

    private:
        PictureDecodeSlots& m_slots;
        const qint64 m_bytes;
        const bool m_held;
    };

private:
    bool fits(qint64 bytes) const;

    const int m_count;
    const qint64 m_budget;
    mutable std::mutex m_lock;
    std::condition_variable m_freed;
    int m_busy = 0;
    qint64 m_held = 0;
    int m_waiting = 0;
    std::atomic<bool> m_closed{false};
};
