#include "platform/AppThreads.h"

#include "platform/Clock.h"
#include "platform/HeldLock.h"
#include "platform/MainThread.h"
#include "platform/PlatformLog.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct Owned {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> over = std::make_shared<std::atomic<bool>>(false);
    std::function<void()> wake; // a kept worker's, called by the end before it joins
};

struct State {
    std::mutex mutex;
    std::list<Owned> threads;
    bool ending = false;
};

// Never destroyed: a thread started by a test that ends the process without the application's
// end (exit() from a test's child) must not meet a destroyed list.
State& state()
{
    static State* s = new State;
    return *s;
}

// Takes the threads whose job is over out of the list, to be joined outside the lock.
std::list<Owned> takeEnded(State& s)
{
    std::list<Owned> ended;
    for (auto it = s.threads.begin(); it != s.threads.end();) {
        const auto next = std::next(it);
        if (it->over->load())
            ended.splice(ended.end(), s.threads, it);
        it = next;
    }
    return ended;
}

void joinEach(std::list<Owned>& threads)
{
    for (Owned& owned : threads)
        if (owned.thread.joinable())
            owned.thread.join();
}

} // namespace

bool AppThreads::start(std::function<void()> job) { return start(std::move(job), {}); }

bool AppThreads::start(std::function<void()> job, std::function<void()> wake)
{
    State& s = state();
    std::list<Owned> ended;
    {
        std::lock_guard lock(s.mutex);
        if (s.ending) {
            qCWarning(lcPlatform, "a thread was not started: the application is ending");
            return false;
        }
        ended = takeEnded(s);
        Owned owned;
        owned.wake = std::move(wake);
        owned.thread = std::thread([job = std::move(job), over = owned.over] {
            Clock::letEndCutSleeps();
            // The end joins the job on the main thread: a job that waited for a call there
            // could wait for a main thread that waits for it (or for what it holds).
            const HeldLock joined("a job of AppThreads, which the main thread joins");
            job();
            over->store(true);
        });
        s.threads.push_back(std::move(owned));
    }
    joinEach(ended);
    return true;
}

void AppThreads::joinAll()
{
    State& s = state();
    std::list<Owned> all;
    {
        std::lock_guard lock(s.mutex);
        s.ending = true;
        all.splice(all.end(), s.threads);
    }
    whileMainThreadClosed([&all] {
        Clock::setSleepsCut(true);
        for (const Owned& owned : all)
            if (owned.wake)
                owned.wake();
        joinEach(all);
        Clock::setSleepsCut(false);
    });
    std::lock_guard lock(s.mutex);
    s.ending = false;
}

int AppThreads::count()
{
    State& s = state();
    std::list<Owned> ended;
    int running = 0;
    {
        std::lock_guard lock(s.mutex);
        ended = takeEnded(s);
        running = int(s.threads.size());
    }
    joinEach(ended);
    return running;
}

} // namespace platform
