#pragma once

#include "support/ProcessEvents.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// A private session bus for a test, ended with it: the daemon is told to end when the test
// process dies, so that a crashed or killed test leaves no daemon behind.
class SessionBus {
public:
    SessionBus()
    {
        const pid_t parent = ::getpid();
        m_daemon.setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) // the test died before the request took hold
                ::_exit(1);
        });
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (m_daemon.waitForReadyRead(kPatientWaitMs))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~SessionBus()
    {
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(2000);
    }
    QDBusConnection connect(const QString& name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }
    bool ok() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    qint64 daemonPid() const { return m_daemon.processId(); }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};
