#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <functional>

// The desktop's stand-in for the push platform: the application owns the name kServiceName on the
// session bus and takes payloads through the method Push (a JSON object as text) of kObjectPath.
// Each payload goes to the handler on the main thread. Only the user's own session reaches the
// bus; what a payload may open is checked by its handler.
class PushReceiver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mubix.mubixHD.Push")
public:
    static constexpr const char* kServiceName = "org.mubix.mubixHD";
    static constexpr const char* kObjectPath = "/org/mubix/Push";
    static constexpr const char* kInterface = "org.mubix.mubixHD.Push";

    using Handler = std::function<void(const QVariantMap& payload)>;

    explicit PushReceiver(Handler handler, QObject* parent = nullptr);
    ~PushReceiver() override;

    // Registers on the bus; false when there is no bus or the name is taken.
    bool start(const QDBusConnection& bus = QDBusConnection::sessionBus());
    void stop();

public Q_SLOTS:
    // Answers whether the payload was a JSON object (and so was handed on).
    Q_SCRIPTABLE bool Push(const QString& payloadJson);

private:
    Handler m_handler;
    QDBusConnection m_bus;
    bool m_registered = false;
};
