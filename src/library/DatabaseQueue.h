#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A serial queue on a thread of its own: tasks run one at a time in the order they arrive, and
// sync() blocks the caller until its task has run, async() does not. A task issued from the queue's own thread runs
// inline, so a statement from inside a task cannot deadlock the queue.
class DatabaseQueue {
public:
    DatabaseQueue();
    ~DatabaseQueue();
    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    void sync(const std::function<void()>& task);
    // Queues the task and returns at once; it runs after every task queued before it, so a later
    // statement of any thread sees its effect. Tasks queued before the queue ends still run.
    void async(std::function<void()> task);
    bool isQueueThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};
