#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// The desktop's stand-in for the push platform: the application owns the name kServiceName on the
// session bus and takes payloads through the method Push (a JSON object as text) of kObjectPath.
// Each payload goes to the handler on the main thread. Only the user's own session reaches the
// bus; what a payload may open is checked by its handler.
//
// The name is held on two connections of the receiver's own, one owning it and one queued behind
// it, each told to read no message past kMaxMessageBytes: the bus library reads a message whole
// before anyone sees it, and told a bound it drops the connection at the header of a longer one
// instead. The name then passes to the queued connection at once, and a new one queues behind it,
// so a message past the payload's bound costs a connection and never reaches the application's
// other connection to the session bus (the media controls').
class PushReceiver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mubix.mubixHD.Push")
public:
    static constexpr const char* kServiceName = "org.mubix.mubixHD";
    static constexpr const char* kObjectPath = "/org/mubix/Push";
    static constexpr const char* kInterface = "org.mubix.mubixHD.Push";
    // The largest payload read (that of any short JSON answer) and room for the message's header.
    static const long kMaxMessageBytes;

    using Handler = std::function<void(const QVariantMap& payload)>;
    // Opens a connection to the bus under the connection name given.
    using Connector = std::function<QDBusConnection(const QString& connectionName)>;

    explicit PushReceiver(Handler handler, QObject* parent = nullptr);
    ~PushReceiver() override;

    // Takes the name on the bus; false when there is no bus or the name is taken.
    bool start(Connector connect = &PushReceiver::sessionBus);
    // Leaves the bus by closing the connections, which frees the name without waiting for the bus.
    void stop();

    static QDBusConnection sessionBus(const QString& connectionName);

public Q_SLOTS:
    // Answers whether the payload was a JSON object (and so was handed on).
    Q_SCRIPTABLE bool Push(const QString& payloadJson);

private:
    struct Line {
        QString name;
        QDBusConnection bus{QStringLiteral("none")};
    };
    enum class Queue { No, Yes };

    bool openLine(Line& line, Queue queue);
    void closeLine(Line& line);
    // The queued connection got the name: the one that owned it is gone.
    void standbyTookName(const QString& lineName);

    Handler m_handler;
    Connector m_connect;
    Line m_owner;
    Line m_standby;
    int m_lines = 0;
};
