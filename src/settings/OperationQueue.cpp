#include "settings/OperationQueue.h"

#include "settings/Operation.h"

OperationQueue::OperationQueue(int maxConcurrent)
{
    m_pool.setMaxThreadCount(qMax(1, maxConcurrent));
}

OperationQueue::~OperationQueue()
{
    m_pool.waitForDone();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    if (!operation)
        return;
    m_pool.start([operation = std::move(operation)] { operation->start(); });
}

void OperationQueue::waitUntilAllOperationsAreStarted()
{
    m_pool.waitForDone();
}
