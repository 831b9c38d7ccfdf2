#include "playback/QueueKeeper.h"

#include "platform/AppThreads.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "playback/RemmenbPlayListTool.h"

#include <QMutex>
#include <QPointer>

#include <utility>

namespace {

QMutex g_keeperLock;
QueueKeeper* g_keeper = nullptr; // guarded by g_keeperLock

} // namespace

QueueKeeper::QueueKeeper()
{
    QMutexLocker l(&g_keeperLock);
    g_keeper = this;
}

QueueKeeper::~QueueKeeper()
{
    {
        QMutexLocker l(&g_keeperLock);
        if (g_keeper == this)
            g_keeper = nullptr;
    }
    std::unique_lock l(m_writes->lock);
    m_writes->again = false;
    m_writes->ended.wait(l, [this] { return !m_writes->running; });
}

void QueueKeeper::setRestored() { m_restored = true; }

void QueueKeeper::queueChanged()
{
    QPointer<QueueKeeper> keeper;
    {
        QMutexLocker l(&g_keeperLock);
        // A write already waits: it will store this change too.
        if (!g_keeper || g_keeper->m_pending.exchange(true))
            return;
        keeper = g_keeper;
    }
    platform::performOnMain([keeper] {
        if (keeper)
            keeper->schedule();
    });
}

void QueueKeeper::schedule()
{
    platform::Clock::shared()->schedule(kCoalesceMs, this, [this] { write(); });
}

void QueueKeeper::write()
{
    if (!m_restored) {
        schedule();
        return;
    }
    std::unique_lock l(m_writes->lock);
    // Cleared first: a change that comes while the record is built asks for the next write.
    m_pending = false;
    if (m_writes->running) {
        // The running write may have built its record before this change: it stores once more.
        m_writes->again = true;
        return;
    }
    m_writes->running = true;
    l.unlock();
    const bool started = platform::AppThreads::start([writes = m_writes] {
        for (;;) {
            RemmenbPlayListTool::saveUserPlayList();
            std::lock_guard ended(writes->lock);
            if (!std::exchange(writes->again, false)) {
                writes->running = false;
                writes->ended.notify_all();
                return;
            }
        }
    });
    if (!started) { // the application ends, and its quit stores the queue
        std::lock_guard ended(m_writes->lock);
        m_writes->running = false;
    }
}
