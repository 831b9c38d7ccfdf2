#pragma once

#include <QThreadPool>

#include <memory>

class Operation;

// Starts queued operations in the order they were added, on worker threads of its own. The queue
// keeps an operation alive while start() runs; a concurrent operation keeps itself alive after.
class OperationQueue {
public:
    explicit OperationQueue(int maxConcurrent = 4);
    ~OperationQueue();

    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::shared_ptr<Operation> operation);
    // Blocks until every operation added so far has returned from start(); for tests and exit.
    void waitUntilAllOperationsAreStarted();

private:
    QThreadPool m_pool;
};
