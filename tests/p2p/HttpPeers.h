#pragma once

#include "p2p/communicate/service/TReceivePackageBuffer.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

// The bound of every wait for something that should happen. It only limits how long a failing
// test hangs on a busy machine: a wait returns as soon as the thing happens.
constexpr int kWaitBoundMs = 30000;

// Polls until done() holds, within the bound.
inline bool waitUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitBoundMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        usleep(1000);
    }
    return true;
}

// Whether fd has something to read, or has come to its end, within the bound.
inline bool readableInTime(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, kWaitBoundMs) == 1;
}

// Collects what a client or server hands over, and waits for a condition on it.
template <class T> class Inbox {
public:
    void Put(T item)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        items_.push_back(std::move(item));
        changed_.notify_all();
    }
    // Waits until pred holds on the items (within the bound), then returns a copy of them.
    std::vector<T> WaitFor(const std::function<bool(const std::vector<T>&)>& pred)
    {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait_for(hold, std::chrono::milliseconds(kWaitBoundMs), [&] { return pred(items_); });
        return items_;
    }
    std::vector<T> WaitCount(size_t n)
    {
        return WaitFor([n](const std::vector<T>& v) { return v.size() >= n; });
    }
    std::vector<T> Items()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return items_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> items_;
};

// A start port spread by process, so parallel test processes rarely meet; a busy port moves on.
inline int testPortBase(int offset) { return 21000 + static_cast<int>((getpid() * 37) % 20000) + offset; }
