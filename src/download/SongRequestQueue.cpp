/*
 * Feeds one worker thread from a locked list. add() appends and wakes the worker, which runs the
 * front request with the lock released and removes it only afterwards, so a running request can
 * still be found and cancelled. m_lock guards the list and the stop flag; the lookups search a
 * snapshot of the live requests.
 */
#include "download/SongRequestQueue.h"

// m_worker is declared last, so the lock, the list and the helpers that work() uses exist before
// the thread starts.
SongRequestQueue::SongRequestQueue()
    : m_worker([this] { work(); })
{
}

SongRequestQueue::~SongRequestQueue()
{
    // Comes before the join so that the worker is not held by running transfers; it still empties
    // the list before it returns.
    cancelAll();
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void SongRequestQueue::add(const RequestPtr& request)
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_requests.append(request);
    }
    m_wake.notify_all();
}

QList<SongRequestQueue::RequestPtr> SongRequestQueue::requests() const
{
    std::lock_guard<std::mutex> l(m_lock);
    QList<RequestPtr> live;
    for (const RequestPtr& r : m_requests)
        if (r->isLive())
            live.append(r);
    return live;
}

int SongRequestQueue::count() const { return int(requests().size()); }

SongRequestQueue::RequestPtr SongRequestQueue::requestFor(const void* owner) const
{
    if (!owner)
        return nullptr;
    for (const RequestPtr& r : requests())
        if (r->owner() == owner)
            return r;
    return nullptr;
}

bool SongRequestQueue::isIdle() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_requests.isEmpty();
}

void SongRequestQueue::cancelAll()
{
    std::lock_guard<std::mutex> l(m_lock);
    for (const RequestPtr& r : m_requests)
        r->cancel();
}

void SongRequestQueue::work()
{
    for (;;) {
        RequestPtr next;
        {
            std::unique_lock<std::mutex> l(m_lock);
            m_wake.wait(l, [this] { return m_stopping || !m_requests.isEmpty(); });
            if (m_requests.isEmpty())
                return;
            next = m_requests.front();
        }
        if (!next->isCancelled())
            next->run(m_helpers);
        std::lock_guard<std::mutex> l(m_lock);
        m_requests.removeOne(next);
    }
}
