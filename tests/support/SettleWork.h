#pragma once

#include "settings/HttpSharedQueue.h"
#include "settings/OperationQueue.h"
#include "support/ProcessEvents.h"

#include <QDeadlineTimer>
#include <QThreadPool>

// Runs the main loop until the HTTP client has no request in flight and the global queue no
// work running, also after a pass over the handlers they queued on the main thread (which may
// start more work); false when that did not happen within timeoutMs.
inline bool settleWork(int timeoutMs = 10000)
{
    const auto idle = [] {
        return HttpSharedQueue::idle() && OperationQueue::globalQueue()->activeThreadCount() == 0;
    };
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!processEventsUntil(idle, int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        QCoreApplication::processEvents();
        if (idle())
            return true;
    }
    return false;
}
