#include "platform/SecretQueue.h"

#include "platform/AppThreads.h"
#include "platform/SecretStore.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace platform {

namespace {

struct SecretCallsWaiting {
    std::mutex lock;
    std::deque<std::function<void()>> calls;
    bool draining = false; // a thread (or a caller at the end) works through calls
};

// Never destroyed: a call handed over while the process ends must not meet a destroyed queue.
SecretCallsWaiting& secretCallsWaiting()
{
    static auto* p = new SecretCallsWaiting;
    return *p;
}

void drainSecretCalls()
{
    SecretCallsWaiting& p = secretCallsWaiting();
    std::unique_lock hold(p.lock);
    while (!p.calls.empty()) {
        std::function<void()> call = std::move(p.calls.front());
        p.calls.pop_front();
        hold.unlock();
        call();
        // What the call held goes before the lock is taken again.
        call = nullptr;
        hold.lock();
    }
    p.draining = false;
}

} // namespace

void SecretQueue::post(std::function<void(SecretStore&)> call)
{
    SecretCallsWaiting& p = secretCallsWaiting();
    {
        std::lock_guard hold(p.lock);
        p.calls.push_back([store = SecretStore::instance(), call = std::move(call)] { call(*store); });
        if (p.draining)
            return;
        p.draining = true;
    }
    if (!AppThreads::start(drainSecretCalls))
        drainSecretCalls();
}

void SecretQueue::run(std::function<void(SecretStore&)> call)
{
    struct Ran {
        std::mutex lock;
        std::condition_variable changed;
        bool ran = false;
    };
    const auto ran = std::make_shared<Ran>();
    post([call = std::move(call), ran](SecretStore& store) {
        call(store);
        std::lock_guard hold(ran->lock);
        ran->ran = true;
        ran->changed.notify_all();
    });
    std::unique_lock hold(ran->lock);
    ran->changed.wait(hold, [&ran] { return ran->ran; });
}

} // namespace platform
