#include "playback/ParkedThreads.h"

ParkedThreads::~ParkedThreads()
{
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void ParkedThreads::run(std::function<void()> task)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_tasks.push_back(std::move(task));
    // A parked thread that has not woken yet for an earlier task is not counted twice: it takes
    // one task, and the tasks beyond the parked threads get threads of their own.
    if (m_parked >= m_tasks.size()) {
        m_wake.notify_one();
        return;
    }
    m_threads.emplace_back([this] { work(); });
}

bool ParkedThreads::idle() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_tasks.empty() && m_busy == 0;
}

std::size_t ParkedThreads::threadCount() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_threads.size();
}

void ParkedThreads::work()
{
    std::unique_lock<std::mutex> l(m_mutex);
    for (;;) {
        ++m_parked;
        m_wake.wait(l, [this] { return m_quit || !m_tasks.empty(); });
        --m_parked;
        // The tasks handed over before the end are still run.
        if (m_tasks.empty())
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        ++m_busy;
        l.unlock();
        task();
        task = nullptr; // what the task holds goes before the thread counts as idle
        l.lock();
        --m_busy;
    }
}
