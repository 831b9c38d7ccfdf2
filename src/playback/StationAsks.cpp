/*
 * Lets replies wait until the asks of other threads are over. Each Scope lists its thread's id
 * while it lives, and waitForAsks sleeps until no id but the caller's own is listed. One mutex
 * guards the list and the count of waiting replies.
 */
#include "playback/StationAsks.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Asks {
    std::mutex lock;
    std::condition_variable ended;
    std::vector<std::thread::id> askers;
    int waiting = 0;
};

Asks& asks()
{
    static Asks a;
    return a;
}

} // namespace

StationAsks::Scope::Scope()
{
    Asks& a = asks();
    std::lock_guard lock(a.lock);
    a.askers.push_back(std::this_thread::get_id());
}

StationAsks::Scope::~Scope()
{
    Asks& a = asks();
    {
        std::lock_guard lock(a.lock);
        // Removes one entry, so an outer scope on the same thread stays counted. A Scope must end
        // on the thread that began it, or its id is not found.
        a.askers.erase(std::find(a.askers.begin(), a.askers.end(), std::this_thread::get_id()));
    }
    a.ended.notify_all();
}

void StationAsks::waitForAsks()
{
    Asks& a = asks();
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(a.lock);
    ++a.waiting;
    // True at once for an empty list; otherwise checked again after an ask ends.
    a.ended.wait(lock, [&] {
        return std::all_of(a.askers.begin(), a.askers.end(), [self](std::thread::id id) { return id == self; });
    });
    --a.waiting;
}

int StationAsks::waitingReplies()
{
    Asks& a = asks();
    std::lock_guard lock(a.lock);
    return a.waiting;
}
