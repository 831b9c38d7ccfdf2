/*
 * Lets calls on the main thread through and turns others into either an abort or a single log line
 * per process.
 */
#include "ui/MainThreadCheck.h"

#include "platform/MainThread.h"
#include "ui/UiLog.h"

#include <QtGlobal>

#include <atomic>

namespace ui {

namespace {

bool abortsOffMain()
{
    static const bool aborts = qgetenv("MUBIX_VIEW_THREAD_CHECK") == "abort";
    return aborts;
}

} // namespace

void checkMainThread(const char* where)
{
    if (platform::isMainThread())
        return;
    if (abortsOffMain())
        qFatal("view code off the main thread: %s", where);
    static std::atomic<bool> logged{false};
    // exchange() lets just one of several racing threads log.
    if (!logged.exchange(true))
        qCCritical(lcUi, "view code off the main thread: %s (logged once; later ones are not)", where);
}

} // namespace ui
