#pragma once

#include "p2p/communicate/service/TReceivePackageBuffer.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Collects what a client or server hands over, and waits for a condition on it.
template <class T> class Inbox {
public:
    void Put(T item)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        items_.push_back(std::move(item));
        changed_.notify_all();
    }
    // Waits until pred holds on the items, then returns a copy of them. The 30 s bound only
    // limits how long a failing test hangs on a busy machine.
    std::vector<T> WaitFor(const std::function<bool(const std::vector<T>&)>& pred)
    {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait_for(hold, std::chrono::seconds(30), [&] { return pred(items_); });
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
