#include "platform/HeldLock.h"

#include "platform/PlatformLog.h"

#include <QtGlobal>

#include <vector>

namespace platform {

namespace {

thread_local std::vector<const char*> t_held;

bool abortsOnWait()
{
    static const bool aborts = qgetenv("MUBIX_WAIT_CHECK") == "abort";
    return aborts;
}

} // namespace

HeldLock::HeldLock(const char* name) { t_held.push_back(name); }

HeldLock::~HeldLock() { t_held.pop_back(); }

const char* HeldLock::innermost() { return t_held.empty() ? nullptr : t_held.back(); }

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
