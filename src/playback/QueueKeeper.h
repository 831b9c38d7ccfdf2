#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Keeps the stored record of the play queue current while the application runs, so that a run
// that ends without a clean quit (a crash, a kill) loses at most the last second of changes.
// Each change of the queue, its play index or the song the engine holds asks for a write; the
// changes of one second go out in one write of the record the quit would store, through the
// settings store's whole-file writer. The write runs on a thread of its own: with a long queue
// it takes tenths of a second, which the window would stand still for at every skip. One keeper
// at a time takes the changes: the one that lives, made and destroyed on the main thread.
class QueueKeeper : public QObject {
public:
    static constexpr qint64 kCoalesceMs = 1000;

    QueueKeeper();
    // A write still waiting is dropped: whoever ends the keeper stores the queue itself. A write
    // already running is waited for, so that the store made after the keeper's end is the last.
    ~QueueKeeper() override;

    // Writes wait until the queue of the last run is back, so that a queue half rebuilt is never
    // stored over it. Any thread.
    void setRestored();

    // From any thread; nothing without a keeper.
    static void queueChanged();

private:
    void schedule();
    void write();

    struct Writes {
        std::mutex lock;
        std::condition_variable ended;
        bool running = false; // under lock
        bool again = false;   // under lock: a change came while it ran
    };

    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_restored{false};
    // Shared with the running write's thread, which outlives the keeper by its last unlock.
    std::shared_ptr<Writes> m_writes = std::make_shared<Writes>();
};
