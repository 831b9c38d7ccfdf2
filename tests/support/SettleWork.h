#pragma once

#include "settings/HttpSharedQueue.h"
#include "settings/OperationQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

// Runs the main loop until the work a test set going has come to rest: no HTTP request in
// flight, nothing running on the global concurrent queue, and the main loop has turned a few
// times with both quiet, so handlers they posted have run and started nothing new. A check that
// something did NOT happen is made after this, not after a guessed pause. Returns false if the
// work is still busy when timeoutMs passes.
inline bool settleWork(int timeoutMs = 5000)
{
    constexpr int kQuietTurns = 3;
    QDeadlineTimer deadline(timeoutMs);
    int quietTurns = 0;
    while (quietTurns < kQuietTurns) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const bool quiet = HttpSharedQueue::idle() && OperationQueue::globalQueue()->activeThreadCount() == 0;
        quietTurns = quiet ? quietTurns + 1 : 0;
        if (!quiet)
            QThread::msleep(1);
    }
    return true;
}
