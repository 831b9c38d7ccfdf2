#include "download/KeptThread.h"

#include "platform/AppThreads.h"

#include <condition_variable>
#include <utility>

// What one kept thread shares with its owner: it outlives an owner that goes while the thread
// still returns.
struct KeptThread::Turn {
    std::mutex lock;
    std::condition_variable changed;
    std::function<void()> step;
    bool waiting = false; // for a step: the one before it returned
    bool ending = false;

    void serve()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            changed.wait(hold, [this] { return step || ending; });
            // A step handed over before the end still runs: its owner counts on it.
            if (!step)
                return;
            std::function<void()> next = std::exchange(step, nullptr);
            hold.unlock();
            next();
            // What the step held goes before the lock is taken again: it may be the owner.
            next = nullptr;
            hold.lock();
            waiting = true;
        }
    }

    bool endingNow()
    {
        std::lock_guard<std::mutex> hold(lock);
        return ending;
    }

    void finish()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            ending = true;
        }
        changed.notify_one();
    }
};

KeptThread::~KeptThread() { end(); }

bool KeptThread::offer(std::function<void()>& step)
{
    {
        std::lock_guard<std::mutex> own(m_lock);
        if (m_turn) {
            std::lock_guard<std::mutex> hold(m_turn->lock);
            if (!m_turn->ending) {
                if (!m_turn->waiting)
                    return false;
                m_turn->waiting = false;
                m_turn->step = std::move(step);
                m_turn->changed.notify_one();
                return true;
            }
        }
    }
    // None yet, or the application's end woke the last one. Started with no lock held: the start
    // joins the application's threads that have ended.
    auto turn = std::make_shared<Turn>();
    turn->step = std::move(step);
    if (!platform::AppThreads::start([turn] { turn->serve(); }, [turn] { turn->finish(); })) {
        step = std::move(turn->step);
        return false;
    }
    std::lock_guard<std::mutex> own(m_lock);
    if (m_turn && !m_turn->endingNow()) {
        // Another offer made one meanwhile: that one is kept, this one ends after its step.
        turn->finish();
        return true;
    }
    m_turn = std::move(turn);
    return true;
}

void KeptThread::end()
{
    std::lock_guard<std::mutex> own(m_lock);
    if (m_turn)
        m_turn->finish();
    m_turn.reset();
}
