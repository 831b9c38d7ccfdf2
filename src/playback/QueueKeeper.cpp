#include "playback/QueueKeeper.h"

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "playback/RemmenbPlayListTool.h"

#include <QMutex>
#include <QPointer>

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
    QMutexLocker l(&g_keeperLock);
    if (g_keeper == this)
        g_keeper = nullptr;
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
    // Cleared first: a change that comes while the record is built asks for the next write.
    m_pending = false;
    RemmenbPlayListTool::saveUserPlayList();
}
