#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

class QSocketNotifier;

// One connection the login return's loopback server accepted: the first bytes it sent, and the
// answer that ends it. The kernel's socket is read as bytes come, through notifiers of the main
// loop, so the start need not load a network module for a server that only a login opens. It
// deletes itself (later) once closed, by its peer or by answer() or abort(). Main thread.
class LoopbackConnection : public QObject {
    Q_OBJECT
public:
    // Takes the accepted non-blocking socket; onBytes runs each time more bytes came.
    LoopbackConnection(int socket, int keptBytes, std::function<void(LoopbackConnection*)> onBytes,
                       QObject* parent);
    ~LoopbackConnection() override;

    // The first keptBytes bytes received so far; what comes beyond them is read and dropped.
    const QByteArray& received() const { return m_received; }
    // Sends the bytes, then closes.
    void answer(const QByteArray& bytes);
    // Closes at once, leaving what is unsent.
    void abort();

private:
    void readAvailable();
    void writePending();
    void close();
    void closeSocket();

    int m_socket;
    int m_keptBytes;
    std::function<void(LoopbackConnection*)> m_onBytes;
    QSocketNotifier* m_reader = nullptr;
    QSocketNotifier* m_writer = nullptr;
    QByteArray m_received;
    QByteArray m_unsent;
};
