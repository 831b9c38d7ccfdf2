#include "platform/MainThread.h"

#include "platform/HandedOff.h"
#include "platform/HeldLock.h"
#include "platform/MainCallCut.h"
#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// A call that a thread waits for. Its state is guarded by the one mutex below: such calls are
// rare, and the application's end must reach every waiting one.
struct WaitedCall {
    enum State { Waiting, Running, Over, Abandoned };
    State state = Waiting;
};

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_closing = false;
// Counted up each time the main thread closes to calls: a call posted in place of a waited one
// runs only if the main thread has not closed since it was posted.
unsigned g_closings = 0;

void setCallState(WaitedCall& call, WaitedCall::State state)
{
    {
        std::lock_guard lock(g_mutex);
        call.state = state;
    }
    g_changed.notify_all();
}

void logDropped()
{
    if (g_closing)
        qCWarning(lcPlatform, "a call to the main thread was dropped: the application is ending");
    else
        qCWarning(lcPlatform, "a call to the main thread was dropped: its caller's work was given up");
}

} // namespace

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    return !app || app->thread() == QThread::currentThread();
}

void postToMain(std::function<void()> fn)
{
    auto* app = QCoreApplication::instance();
    if (!app) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, handOff(std::move(fn)), Qt::QueuedConnection);
}

// A waiting call is waited for here rather than through a blocking connection: the end of the
// application waits for worker threads, and a worker blocked on a main thread that no longer
// delivers calls would hold that end up for ever. For the same reason a cut of the caller's
// (MainCallCut) ends the wait, and a caller that holds what the main thread may wait for
// (HeldLock) must not wait at all.
void performOnMain(std::function<void()> fn, bool wait)
{
    if (isMainThread()) {
        fn();
        return;
    }
    if (!wait) {
        postToMain(std::move(fn));
        return;
    }
    HeldLock::checkNoneHeld("a waited call to the main thread");
    auto* app = QCoreApplication::instance();
    const auto call = std::make_shared<WaitedCall>();
    {
        std::lock_guard lock(g_mutex);
        if (g_closing || MainCallCut::cutHere()) {
            logDropped();
            return;
        }
    }
    // Over as soon as the queued call goes, run or dropped with the application's events.
    std::shared_ptr<void> over(nullptr, [call](void*) { setCallState(*call, WaitedCall::Over); });
    QMetaObject::invokeMethod(
        app,
        handOff([call, over = std::move(over), fn = std::move(fn)] {
            {
                std::lock_guard lock(g_mutex);
                if (call->state == WaitedCall::Abandoned)
                    return;
                call->state = WaitedCall::Running;
            }
            fn();
        }),
        Qt::QueuedConnection);
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [&] {
        return call->state == WaitedCall::Over
            || (call->state == WaitedCall::Waiting && (g_closing || MainCallCut::cutHere()));
    });
    if (call->state == WaitedCall::Waiting) {
        call->state = WaitedCall::Abandoned;
        logDropped();
    }
}

void performOnMainUnlessClosed(std::function<void()> fn)
{
    if (isMainThread()) {
        fn();
        return;
    }
    unsigned postedUnder = 0;
    {
        std::lock_guard lock(g_mutex);
        if (g_closing) {
            logDropped();
            return;
        }
        postedUnder = g_closings;
    }
    postToMain([postedUnder, fn = std::move(fn)] {
        {
            std::lock_guard lock(g_mutex);
            if (g_closing || g_closings != postedUnder) {
                logDropped();
                return;
            }
        }
        fn();
    });
}

void performOnMainWaitingWhereAllowed(std::function<void()> fn)
{
    if (HeldLock::innermost())
        performOnMainUnlessClosed(std::move(fn));
    else
        performOnMain(std::move(fn), true);
}

// Here, where the waits' lock lives. The lock is taken and let go so that a waiter that has just
// found its wait not over is waiting by the time it is woken.
void MainCallCut::cut()
{
    m_cut = true;
    {
        std::lock_guard lock(g_mutex);
    }
    g_changed.notify_all();
}

bool mainThreadClosing()
{
    std::lock_guard lock(g_mutex);
    return g_closing;
}

void setMainThreadClosing(bool closing)
{
    {
        std::lock_guard lock(g_mutex);
        if (closing && !g_closing)
            ++g_closings;
        g_closing = closing;
    }
    g_changed.notify_all();
}

void whileMainThreadClosed(const std::function<void()>& fn)
{
    const bool wasClosing = mainThreadClosing();
    setMainThreadClosing(true);
    fn();
    setMainThreadClosing(wasClosing);
}

} // namespace platform
