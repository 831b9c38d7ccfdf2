#pragma once

#include "support/ProcessEvents.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds the first thread that logs a line containing holdAt, inside its log call, until release()
// is called or another thread logs a line containing releaseAt. A test thus acts while that
// thread stands at a known point of its work, and lets it go on at a point of another thread's.
// Every line goes on to the handler that was installed before. One gate at a time; a thread held
// must have left before the gate ends. A gate never opened lets its thread go after the patient
// bound of the tests, so that a test whose opening line never comes fails instead of hanging.
class LogGate {
public:
    explicit LogGate(QString holdAt, QString releaseAt = QString())
        : m_holdAt(std::move(holdAt))
        , m_releaseAt(std::move(releaseAt))
    {
        current() = this;
        m_previous = qInstallMessageHandler(&LogGate::handle);
    }
    ~LogGate()
    {
        release();
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogGate(const LogGate&) = delete;
    LogGate& operator=(const LogGate&) = delete;

    // A thread stands at the line (or stood there and was released).
    bool held() const
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

private:
    static std::atomic<LogGate*>& current()
    {
        static std::atomic<LogGate*> gate = nullptr;
        return gate;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogGate* gate = current();
        if (!gate)
            return;
        if (gate->m_previous)
            gate->m_previous(type, context, message);
        if (!gate->m_releaseAt.isEmpty() && message.contains(gate->m_releaseAt))
            gate->release();
        if (message.contains(gate->m_holdAt)) {
            std::unique_lock lock(gate->m_mutex);
            if (gate->m_held)
                return;
            gate->m_held = true;
            gate->m_wake.wait_for(lock, std::chrono::milliseconds(kPatientWaitMs), [gate] { return gate->m_released; });
        }
    }

    const QString m_holdAt;
    const QString m_releaseAt;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_held = false;
    bool m_released = false;
};
