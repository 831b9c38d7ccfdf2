#pragma once

#include "settings/HttpSharedQueue.h"
#include "settings/OperationQueue.h"
#include "support/ProcessEvents.h"

#include <QDeadlineTimer>
#include <QThreadPool>

// Runs the main loop until the HTTP client has no request in flight and the global queue has
// nothing running or waiting, and that still holds after two passes over the handlers queued on
// the main thread (a handler may start more work); false when that did not happen within
// timeoutMs.
inline bool settleWork(int timeoutMs = kPatientWaitMs)
{
    const auto idle = [] {
        const auto pool = OperationQueue::globalQueue();
        return HttpSharedQueue::idle() && pool->activeThreadCount() == 0 && pool->waitForDone(0);
    };
    QDeadlineTimer deadline(timeoutMs);
    int quietPasses = 0;
    while (!deadline.hasExpired()) {
        if (!processEventsUntil(idle, int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        QCoreApplication::processEvents();
        quietPasses = idle() ? quietPasses + 1 : 0;
        if (quietPasses == 2)
            return true;
    }
    return false;
}

// Ends the work a test started, before its home goes. The HTTP client is closed meanwhile (a
// transfer under way fails, one handed over fails at once), so work that waits on the network
// ends now instead of when its service answers: the region question on the global queue, for
// one, reads and writes the settings in the home once its request is over, and would otherwise
// do so in the next test's home or in none. The client is open again for the next test. False
// when work was still running after timeoutMs.
inline bool endWork(int timeoutMs = kPatientWaitMs)
{
    HttpSharedQueue::close();
    const bool ended = settleWork(timeoutMs);
    HttpSharedQueue::open();
    return ended;
}
