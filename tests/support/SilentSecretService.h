#pragma once

#include "support/SessionBus.h"
#include "support/SetVariable.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <atomic>

// A Secret Service that takes every call and never answers, as a keyring that hangs does, on a
// session bus of the test's own. It is made once and kept for the whole process, since GLib ends
// a process whose session bus goes away. A test makes it the process's session bus with Use.
class SilentSecretService : public QDBusVirtualObject {
public:
    static SilentSecretService& instance()
    {
        static auto* service = new SilentSecretService;
        return *service;
    }

    // While a Use lives, what connects to the session bus (libsecret's first call) finds this
    // one's; the process's own address comes back after it.
    class Use : public SetVariable {
    public:
        Use()
            : SetVariable("DBUS_SESSION_BUS_ADDRESS", instance().m_bus.address().toUtf8())
        {
        }
    };

    bool ok() const { return m_bus.ok() && m_owned; }
    // The calls it took so far (counted on the main thread, as the loop turns).
    int calls() const { return m_calls; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override
    {
        ++m_calls;
        return true; // taken, and no answer ever goes back
    }

private:
    SilentSecretService()
    {
        m_connection = m_bus.connect(QStringLiteral("silent-secrets"));
        m_owned = m_connection.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath)
            && m_connection.registerService(QStringLiteral("org.freedesktop.secrets"));
    }

    SessionBus m_bus;
    QDBusConnection m_connection{QString()};
    bool m_owned = false;
    std::atomic<int> m_calls{0};
};
