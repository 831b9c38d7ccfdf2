#include "library/DatabaseQueue.h"

#include "platform/HeldLock.h"

#include <QtGlobal>

#include <exception>
#include <future>

DatabaseQueue::DatabaseQueue()
    : m_thread([this] { run(); })
{
}

DatabaseQueue::~DatabaseQueue()
{
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void DatabaseQueue::sync(const std::function<void()>& task)
{
    if (isQueueThread()) {
        task();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_tasks.push_back([&task, &done] {
            try {
                task();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
    }
    m_wake.notify_one();
    // An exception raised inside the task passes to the caller.
    finished.get();
}

void DatabaseQueue::async(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_tasks.push_back([task = std::move(task)] {
            // Nobody waits for this task: what it raises ends here, in the log.
            try {
                task();
            } catch (const std::exception& e) {
                qWarning("Database: a queued statement failed: %s", e.what());
            } catch (...) {
                qWarning("Database: a queued statement failed");
            }
        });
    }
    m_wake.notify_one();
}

void DatabaseQueue::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> l(m_mutex);
            m_wake.wait(l, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // The main thread waits for tasks (sync()): a task must not wait for it.
        const platform::HeldLock held("a task of the database queue");
        task();
    }
}
