#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <functional>

class LoopbackConnection;
class QSocketNotifier;

// The return address of a login on the platform's page (in the window or the browser): a
// one-shot HTTP server on a loopback port, with a random "state" value. Only a GET of "/" that
// carries that state ends it; anything else is answered 400 and the wait goes on, so no other
// page can complete the login. A connection is closed kConnectionTimeoutMs after it opened,
// whatever it sent by then. Main thread.
class LoopbackReturn : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QUrlQuery& query)>;

    explicit LoopbackReturn(QObject* parent = nullptr);
    ~LoopbackReturn() override;

    // Opens the server with a fresh state; onReturn hears the return's query, once. False when
    // no loopback port could be had.
    bool listen(Handler onReturn);
    void stop();
    bool isListening() const;
    // "<scheme>127.0.0.1:<port>/", the address the platform sends the browser back to.
    QString address(const QString& scheme = QStringLiteral("http://")) const;
    QString state() const { return m_state; }

    // How the first bytes of a request read: its head complete (ended by an empty line, too
    // long to wait for, or holding a CR before anything but LF) or not yet, and whether it is
    // the return, a GET of "/" that carries the state and names this server (127.0.0.1 or
    // localhost with port) in its one Host line, with the return's query. A head whose lines do
    // not all end in CR LF is no return. A complete head that is no return is answered 400.
    struct Request {
        bool complete = false;
        bool isReturn = false;
        QUrlQuery query;
    };
    static Request readRequest(const QByteArray& head, const QString& state, int port);
    static constexpr int kMaxHead = 8192;
    static constexpr int kConnectionTimeoutMs = 15000;

private:
    void acceptPending();
    void onRequest(LoopbackConnection* connection);
    static void answerBrowser(LoopbackConnection* connection, int status, const QString& text);

    // The listening socket and its notifier while listening.
    int m_socket = -1;
    int m_port = 0;
    QPointer<QSocketNotifier> m_acceptor;
    QString m_state;
    Handler m_onReturn;
};
