#pragma once

#include "download/SongFileRequest.h"

#include <QList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// The download manager's HTTP queue: one worker thread runs the requests one at a time, in the
// order they were added; a failure does not touch the others. The worker's two helper threads
// serve every transfer it runs.
class SongRequestQueue {
public:
    using RequestPtr = std::shared_ptr<SongFileRequest>;

    SongRequestQueue();
    // Cancels every request and waits for the worker.
    ~SongRequestQueue();

    void add(const RequestPtr& request);
    // The requests waiting or running, the running one first.
    QList<RequestPtr> requests() const;
    int count() const;
    bool isEmpty() const { return count() == 0; }
    // The request that carries the task, or nullptr.
    RequestPtr requestFor(const void* owner) const;
    // Cancels every request; the worker drops them as it comes to them.
    void cancelAll();
    // No request waiting or running, cancelled ones included.
    bool isIdle() const;

private:
    void work();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    QList<RequestPtr> m_requests; // front: the running one
    bool m_stopping = false;
    SongFileRequest::Helpers m_helpers; // the worker's, idle once it ends
    std::thread m_worker;
};
