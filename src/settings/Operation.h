#pragma once

#include <atomic>

// A unit of work that an OperationQueue starts once on one of its worker threads. A concurrent
// operation only launches its work in start() and reports the result later on its own.
class Operation {
public:
    virtual ~Operation() = default;

    virtual void start() = 0;
    virtual void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    virtual bool isConcurrent() const { return false; }
    virtual bool isExecuting() const { return false; }
    virtual bool isFinished() const { return false; }

private:
    std::atomic<bool> m_cancelled{false};
};
