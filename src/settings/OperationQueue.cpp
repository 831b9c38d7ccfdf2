#include "settings/OperationQueue.h"

#include "settings/Operation.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace {

constexpr int kGlobalThreads = 32;

std::mutex g_globalMutex;
QThreadPool* g_global = nullptr;

// The application's end waits for work still running on the global queue.
void deleteGlobalQueue()
{
    QThreadPool* pool;
    {
        std::lock_guard lock(g_globalMutex);
        pool = std::exchange(g_global, nullptr);
    }
    delete pool;
}

} // namespace

struct OperationQueue::State : std::enable_shared_from_this<State> {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::shared_ptr<Operation>> pending;
    int running = 0;
    int maxConcurrent = 1;

    // Starts pending operations while there is room.
    void pump()
    {
        std::lock_guard lock(mutex);
        while (running < maxConcurrent && !pending.empty()) {
            std::shared_ptr<Operation> operation = std::move(pending.front());
            pending.pop_front();
            ++running;
            dispatchGlobal([self = shared_from_this(), operation = std::move(operation)]() mutable {
                operation->start();
                operation.reset();
                {
                    std::lock_guard l(self->mutex);
                    --self->running;
                }
                self->idle.notify_all();
                self->pump();
            });
        }
    }
};

OperationQueue::OperationQueue(int maxConcurrent)
    : m_state(std::make_shared<State>())
{
    m_state->maxConcurrent = qMax(1, maxConcurrent);
}

OperationQueue::~OperationQueue() = default;

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    if (!operation)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->pending.push_back(std::move(operation));
    }
    m_state->pump();
}

void OperationQueue::waitUntilAllOperationsAreStarted()
{
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [this] { return m_state->pending.empty() && m_state->running == 0; });
}

QThreadPool& OperationQueue::globalQueue()
{
    std::lock_guard lock(g_globalMutex);
    if (!g_global) {
        g_global = new QThreadPool;
        g_global->setMaxThreadCount(kGlobalThreads);
        qAddPostRoutine(deleteGlobalQueue);
    }
    return *g_global;
}

void OperationQueue::dispatchGlobal(std::function<void()> work)
{
    globalQueue().start(std::move(work));
}
