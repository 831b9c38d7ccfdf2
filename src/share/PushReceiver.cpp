#include "share/PushReceiver.h"

#include "share/PushPayload.h"
#include "share/ShareLog.h"

#include <QDBusError>

PushReceiver::PushReceiver(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_bus(QStringLiteral("none"))
{
}

PushReceiver::~PushReceiver() { stop(); }

bool PushReceiver::start(const QDBusConnection& bus)
{
    stop();
    m_bus = bus;
    if (!m_bus.isConnected()) {
        qCInfo(lcShare) << "push messages off: no session bus";
        return false;
    }
    if (!m_bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(lcShare) << "push receiver: object path taken";
        return false;
    }
    if (!m_bus.registerService(QString::fromLatin1(kServiceName))) {
        qCWarning(lcShare) << "push receiver: bus name taken:" << m_bus.lastError().message();
        m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return false;
    }
    m_registered = true;
    return true;
}

void PushReceiver::stop()
{
    if (!m_registered)
        return;
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    m_bus.unregisterService(QString::fromLatin1(kServiceName));
    m_registered = false;
}

bool PushReceiver::Push(const QString& payloadJson)
{
    const QVariantMap payload = PushPayload::dictionaryFromJson(payloadJson.toUtf8());
    if (payload.isEmpty()) {
        qCWarning(lcShare) << "push payload ignored: not a JSON object";
        return false;
    }
    if (m_handler)
        m_handler(payload);
    return true;
}
