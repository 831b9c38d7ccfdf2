#include "platform/HeldLock.h"

#include "platform/PlatformLog.h"

#include <QtGlobal>

namespace platform {

namespace {

// The innermost lock the thread holds, linked to the ones outside it: a plain pointer, so the
// thread's first lock registers no exit handler (which waits for the loader's lock, held by
// another thread's library load).
thread_local const HeldLock* t_innermostLock = nullptr;

bool abortsOnWait()
{
    static const bool aborts = qgetenv("MUBIX_WAIT_CHECK") == "abort";
    return aborts;
}

} // namespace

HeldLock::HeldLock(const char* name)
    : m_name(name)
    , m_outer(t_innermostLock)
{
    t_innermostLock = this;
}

HeldLock::~HeldLock() { t_innermostLock = m_outer; }

const char* HeldLock::innermost() { return t_innermostLock ? t_innermostLock->m_name : nullptr; }

void HeldLock::checkNoneHeld(const char* wait)
{
    const char* held = innermost();
    if (!held)
        return;
    if (abortsOnWait())
        qFatal("%s from a thread that holds %s, which the main thread may wait for", wait, held);
    qCCritical(lcPlatform, "%s from a thread that holds %s, which the main thread may wait for", wait, held);
}

} // namespace platform
