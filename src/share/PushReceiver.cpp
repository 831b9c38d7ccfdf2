/*
 * Holds a bus name on two connections and hands the JSON objects that arrive there to a handler.
 * start opens the owning line and then the queued one; both go through openLine, which connects,
 * sets the size bound, exports the object and asks for the name. When the owner's connection is
 * lost, the bus gives the name to the queued line, and standbyTookName promotes it and opens a new
 * one behind it. closeLine undoes openLine from whatever point it reached.
 */
#include "share/PushReceiver.h"

#include "foundation/JsonReply.h"
#include "share/PushPayload.h"
#include "share/ShareLog.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>

#include <dlfcn.h>

const long PushReceiver::kMaxMessageBytes = long(JsonReply::kSmall.bytes) + 4096;

namespace {

// The bus library's own bound of a connection's messages. Qt's bus module is built on that
// library and loads it; it offers no call of its own for the bound.
bool boundMessages(const QDBusConnection& bus, long bytes)
{
    using SetMaxMessageSize = void (*)(void* connection, long size);
    // Looked up once, at the first call; when the symbol is not found, the null stays for the rest
    // of the run.
    static const auto setMax =
        reinterpret_cast<SetMaxMessageSize>(::dlsym(RTLD_DEFAULT, "dbus_connection_set_max_message_size"));
    if (!setMax || !bus.internalPointer())
        return false;
    setMax(bus.internalPointer(), bytes);
    return true;
}

} // namespace

PushReceiver::PushReceiver(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

PushReceiver::~PushReceiver() { stop(); }

QDBusConnection PushReceiver::sessionBus(const QString& connectionName)
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
}

bool PushReceiver::start(Connector connect)
{
    // A second start would otherwise find the name held by the receiver's own earlier connection.
    stop();
    m_connect = std::move(connect);
    if (!openLine(m_owner, Queue::No)) {
        closeLine(m_owner);
        return false;
    }
    // The standby is optional: without it the receiver still works and start answers true, but
    // nothing takes over when the owner's connection is lost.
    if (!openLine(m_standby, Queue::Yes)) {
        qCWarning(lcShare) << "push receiver: no second connection; a message past the bound ends push messages";
        closeLine(m_standby);
    }
    return true;
}

void PushReceiver::stop()
{
    // The standby goes first. Were the owner closed first, the bus would pass the name to the
    // queued connection during the shutdown.
    closeLine(m_standby);
    closeLine(m_owner);
}

bool PushReceiver::openLine(Line& line, Queue queue)
{
    // Qt keeps connections by name for the whole process, so each line takes a new number. The
    // name is stored before anything can fail, which lets closeLine clean up a half-opened line.
    line.name = QStringLiteral("mubix-push-%1").arg(++m_lines);
    line.bus = m_connect(line.name);
    if (!line.bus.isConnected()) {
        qCInfo(lcShare) << "push messages off: no session bus";
        return false;
    }
    // Set before the object is exported and the name requested, so the bound is in place when the
    // first payload can arrive.
    if (!boundMessages(line.bus, kMaxMessageBytes))
        qCWarning(lcShare) << "push receiver: the bus library takes no bound; messages are read whole";
    if (!line.bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(lcShare) << "push receiver: object path taken";
        return false;
    }
    QDBusConnectionInterface* bus = line.bus.interface();
    if (queue == Queue::Yes) {
        // Before the request, so that an owner gone meanwhile is not missed.
        connect(bus, &QDBusConnectionInterface::serviceRegistered, this, [this, name = line.name](const QString& s) {
            if (s == QLatin1String(kServiceName))
                standbyTookName(name);
        });
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus->registerService(
        QString::fromLatin1(kServiceName),
        queue == Queue::Yes ? QDBusConnectionInterface::QueueService : QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    // For the standby, a reply that the request was queued counts as success; the owner asks not
    // to be queued, so a name already taken fails here.
    if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
        qCWarning(lcShare) << "push receiver: bus name taken:" << reply.error().message();
        return false;
    }
    return true;
}

void PushReceiver::closeLine(Line& line)
{
    if (line.name.isEmpty())
        return;
    // No call to the bus: closing the connection frees its name, and a dropped connection would
    // make a call wait out its whole time-out.
    if (line.bus.isConnected())
        line.bus.unregisterObject(QString::fromLatin1(kObjectPath));
    // A QDBusConnection is a counted reference and the connection closes only when the last one is
    // gone, so the line lets go of its own before disconnecting.
    line.bus = QDBusConnection(QStringLiteral("none"));
    QDBusConnection::disconnectFromBus(line.name);
    line.name.clear();
}

void PushReceiver::standbyTookName(const QString& lineName)
{
    // Ignores a signal from a line that is no longer the standby, such as one promoted earlier.
    if (lineName != m_standby.name)
        return;
    qCWarning(lcShare) << "push receiver: a connection was dropped (a message past" << kMaxMessageBytes
                       << "bytes?); its queued one took the name";
    closeLine(m_owner);
    // The closed owner is now an empty line, so the swap leaves m_standby free for reopening. With
    // mubix-push-1 owning and mubix-push-2 queued, mubix-push-2 becomes the owner and mubix-push-3
    // queues behind it.
    std::swap(m_owner, m_standby);
    if (!openLine(m_standby, Queue::Yes)) {
        qCWarning(lcShare) << "push receiver: no new second connection";
        closeLine(m_standby);
    }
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
