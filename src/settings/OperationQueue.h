#pragma once

#include <functional>
#include <memory>

class Operation;
class QThreadPool;

// Starts queued operations in the order they were added, at most maxConcurrent at a time, on
// threads of the global concurrent queue. The queue keeps an operation alive while start() runs;
// a concurrent operation keeps itself alive after. Destroying the queue never waits: operations
// already added still start, so a delegate that owns its queue may safely die with its last job.
class OperationQueue {
public:
    explicit OperationQueue(int maxConcurrent = 4);
    ~OperationQueue();

    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::shared_ptr<Operation> operation);
    // Blocks until every operation added so far has returned from start(); for tests and exit.
    void waitUntilAllOperationsAreStarted();

    // The process-wide concurrent queue (results of HTTP jobs, background fetches). It grows
    // beyond the number of cores, since its work may wait for the network.
    static std::shared_ptr<QThreadPool> globalQueue();
    static void dispatchGlobal(std::function<void()> work);
    // Waits for the work still running on the global queue and drops the queue, as the
    // application's end does; for a quit that ends the process without that end. Main thread,
    // once the main loop has ended.
    static void finishGlobalQueue();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
