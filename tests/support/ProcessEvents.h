#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Runs the main loop until done() holds or timeoutMs passes; returns done(). The default bound
// only limits how long a failing test hangs: what is awaited runs on threads and sockets of a
// machine that may be busy with other work, so a passing test never comes near it.
inline constexpr int kPatientWaitMs = 30000;
template <typename Pred> bool processEventsUntil(Pred done, int timeoutMs = kPatientWaitMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
