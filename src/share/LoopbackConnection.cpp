/*
 * Reads a request from an accepted socket and writes one answer, driven by two notifiers.
 * readAvailable() collects bytes and tells the owner, who calls answer(); writePending() then
 * sends until nothing is left and closes. A socket of -1 means closed, and the methods that may
 * come late check for it.
 */
#include "share/LoopbackConnection.h"

#include "share/ShareLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

LoopbackConnection::LoopbackConnection(int socket, int keptBytes, std::function<void(LoopbackConnection*)> onBytes,
                                       QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_keptBytes(keptBytes)
    , m_onBytes(std::move(onBytes))
    , m_reader(new QSocketNotifier(socket, QSocketNotifier::Read, this))
    , m_writer(new QSocketNotifier(socket, QSocketNotifier::Write, this))
{
    // An idle socket is nearly always writable, so this notifier would fire without pause if it
    // were on while nothing waits to be sent.
    m_writer->setEnabled(false);
    connect(m_reader, &QSocketNotifier::activated, this, &LoopbackConnection::readAvailable);
    connect(m_writer, &QSocketNotifier::activated, this, &LoopbackConnection::writePending);
}

LoopbackConnection::~LoopbackConnection() { closeSocket(); }

void LoopbackConnection::answer(const QByteArray& bytes)
{
    if (m_socket < 0)
        return;
    // Later bytes no longer reach the owner, so one request is not answered twice.
    m_reader->setEnabled(false);
    m_unsent += bytes;
    writePending();
}

void LoopbackConnection::abort() { close(); }

// Everything the kernel holds is read, so that a close after the answer finds nothing unread
// (which would reset the connection under the answer).
void LoopbackConnection::readAvailable()
{
    const qsizetype before = m_received.size();
    bool ended = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (n > 0) {
            // Bytes past the limit are read but not kept: with a limit of 8192 and 6000 held, a
            // read of 4096 adds 2192. Once the buffer is full it stops growing, and m_onBytes is
            // not called again.
            m_received.append(buffer, qMin<qsizetype>(n, m_keptBytes - m_received.size()));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0)
            qCInfo(lcShare, "login return: a connection failed: %s", std::strerror(errno));
        ended = true;
        break;
    }
    // The owner hears the last bytes before an ended connection closes. It may close the
    // connection in this call; the object survives until the event loop runs, and the close()
    // below then does nothing.
    if (m_received.size() > before && m_onBytes)
        m_onBytes(this);
    if (ended)
        close();
}

void LoopbackConnection::writePending()
{
    while (m_socket >= 0 && !m_unsent.isEmpty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error, where SIGPIPE would by
        // default end the process.
        const ssize_t n = ::send(m_socket, m_unsent.constData(), size_t(m_unsent.size()), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The kernel's buffer is full: the rest stays in m_unsent, and the notifier calls this
            // method again when there is room.
            m_writer->setEnabled(true);
            return;
        }
        if (n < 0) {
            qCInfo(lcShare, "login return: an answer could not be sent: %s", std::strerror(errno));
            break;
        }
        m_unsent.remove(0, n);
    }
    close();
}

void LoopbackConnection::close()
{
    if (m_socket < 0)
        return;
    closeSocket();
    deleteLater();
}

// Kept apart from close() because the destructor needs it without deleteLater(). The notifiers go
// off before the descriptor is closed, so they do not watch a number the system may hand out
// again.
void LoopbackConnection::closeSocket()
{
    if (m_socket < 0)
        return;
    m_reader->setEnabled(false);
    m_writer->setEnabled(false);
    ::close(m_socket);
    m_socket = -1;
}
