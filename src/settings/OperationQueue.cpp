#include "settings/OperationQueue.h"

#include "foundation/PictureDecodeSlots.h"
#include "platform/HandedOff.h"
#include "platform/MainThread.h"
#include "platform/SharedInstance.h"
#include "settings/Operation.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace {

constexpr int kGlobalThreads = 32;

struct GlobalPool : QThreadPool {
    GlobalPool() { setMaxThreadCount(kGlobalThreads); }
};
using GlobalQueue = platform::SharedInstance<QThreadPool, GlobalPool>;

// The application's end waits for work still running on the global queue. The main loop has
// ended: work that waits for a call on the main thread goes on without it, or the two would wait
// for each other for ever. Picture decodes still waiting for a slot are not run: dozens of
// fetches may be queued behind the few that decode at once, and no one will see them.
void deleteGlobalQueue()
{
    platform::setMainThreadClosing(true);
    PictureDecodeSlots::shared().setClosed(true);
    GlobalQueue::set(nullptr);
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

std::shared_ptr<QThreadPool> OperationQueue::globalQueue()
{
    return GlobalQueue::get([](const std::shared_ptr<GlobalPool>&) { qAddPostRoutine(deleteGlobalQueue); });
}

void OperationQueue::finishGlobalQueue() { deleteGlobalQueue(); }

void OperationQueue::dispatchGlobal(std::function<void()> work)
{
    globalQueue()->start(platform::handOff(std::move(work)));
}
