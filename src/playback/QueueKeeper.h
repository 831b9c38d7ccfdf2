#pragma once

#include <QObject>

#include <atomic>

// Keeps the stored record of the play queue current while the application runs, so that a run
// that ends without a clean quit (a crash, a kill) loses at most the last second of changes.
// Each change of the queue, its play index or the song the engine holds asks for a write; the
// changes of one second go out in one write of the record the quit would store, through the
// settings store's whole-file writer. One keeper at a time takes the changes: the one that
// lives, made and destroyed on the main thread.
class QueueKeeper : public QObject {
public:
    static constexpr qint64 kCoalesceMs = 1000;

    QueueKeeper();
    // A write still waiting is dropped: whoever ends the keeper stores the queue itself.
    ~QueueKeeper() override;

    // Writes wait until the queue of the last run is back, so that a queue half rebuilt is never
    // stored over it. Any thread.
    void setRestored();

    // From any thread; nothing without a keeper.
    static void queueChanged();

private:
    void schedule();
    void write();

    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_restored{false};
};
