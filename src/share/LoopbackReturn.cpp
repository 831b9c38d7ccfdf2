#include "share/LoopbackReturn.h"

#include "foundation/LoopbackHost.h"
#include "platform/Clock.h"
#include "share/LoopbackConnection.h"
#include "share/ShareLog.h"

#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString randomState()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}

// Just past the empty line that ends the head, whether its lines end in CR LF or in a bare LF;
// -1 while it has not come.
qsizetype headEnd(const QByteArray& bytes)
{
    qsizetype lineStart = 0;
    for (qsizetype newline = bytes.indexOf('\n'); newline >= 0; newline = bytes.indexOf('\n', lineStart)) {
        const QByteArrayView line = QByteArrayView(bytes).sliced(lineStart, newline - lineStart);
        if (line.isEmpty() || line == "\r")
            return newline + 1;
        lineStart = newline + 1;
    }
    return -1;
}

// Whether every line of the head ends in CR LF, and no CR stands alone.
bool hasOnlyCrlfLines(const QByteArray& head)
{
    const qsizetype crlf = head.count("\r\n");
    return head.count('\n') == crlf && head.count('\r') == crlf;
}

// Whether a CR stands before anything but LF: lines ended by a bare CR never end the head as
// headEnd reads it, so such a request is refused at once rather than left to the time-out.
bool hasBareCr(const QByteArray& bytes)
{
    for (qsizetype cr = bytes.indexOf('\r'); cr >= 0 && cr + 1 < bytes.size(); cr = bytes.indexOf('\r', cr + 1)) {
        if (bytes.at(cr + 1) != '\n')
            return true;
    }
    return false;
}

} // namespace

LoopbackReturn::LoopbackReturn(QObject* parent)
    : QObject(parent)
{
}

LoopbackReturn::~LoopbackReturn() { stop(); }

bool LoopbackReturn::listen(Handler onReturn)
{
    stop();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(fd, SOMAXCONN) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        qCWarning(lcShare, "login return: no loopback port: %s", std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_socket = fd;
    m_port = ntohs(address.sin_port);
    m_state = randomState();
    m_onReturn = std::move(onReturn);
    m_acceptor = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_acceptor, &QSocketNotifier::activated, this, &LoopbackReturn::acceptPending);
    return true;
}

void LoopbackReturn::acceptPending()
{
    while (m_socket >= 0) {
        const int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                qCWarning(lcShare, "login return: a connection could not be accepted: %s", std::strerror(errno));
            return;
        }
        // The connection outlives the server, which closes on the return.
        auto* connection =
            new LoopbackConnection(fd, kMaxHead, [this](LoopbackConnection* c) { onRequest(c); }, this);
        // A browser's spare connection, or a page that never finishes its request, would
        // otherwise hold its socket for as long as the application runs.
        platform::Clock::shared()->schedule(kConnectionTimeoutMs, connection, [connection] {
            qCInfo(lcShare, "login return: a connection closed after %d ms", kConnectionTimeoutMs);
            connection->abort();
        });
    }
}

void LoopbackReturn::stop()
{
    if (m_acceptor) {
        m_acceptor->setEnabled(false);
        m_acceptor->deleteLater();
    }
    m_acceptor = nullptr;
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_port = 0;
}

bool LoopbackReturn::isListening() const { return m_socket >= 0; }

QString LoopbackReturn::address(const QString& scheme) const
{
    return scheme + QStringLiteral("127.0.0.1:%1/").arg(m_port);
}

LoopbackReturn::Request LoopbackReturn::readRequest(const QByteArray& bytes, const QString& state, int port)
{
    Request request;
    const qsizetype end = headEnd(bytes);
    if (end < 0 && bytes.size() < kMaxHead && !hasBareCr(bytes))
        return request; // the head is not complete yet
    request.complete = true;
    const QByteArray head = bytes.left(end);
    // Too long, or lines ended otherwise than by CR LF: nothing we read with confidence.
    if (end < 0 || !hasOnlyCrlfLines(head))
        return request;
    // A page that rebinds its name to 127.0.0.1 sends that name: it is not the browser's return.
    if (!LoopbackHost::isOwnHead(head, port))
        return request;
    const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
    const QUrl target(QString::fromLatin1(line.value(1)));
    request.query = QUrlQuery(target);
    request.isReturn = line.value(0) == "GET" && target.path() == QLatin1String("/")
        && request.query.queryItemValue(QStringLiteral("state")) == state;
    return request;
}

void LoopbackReturn::onRequest(LoopbackConnection* connection)
{
    const Request request = readRequest(connection->received(), m_state, m_port);
    if (!request.complete)
        return;
    if (!isListening() || !request.isReturn) {
        // Not our return (a stray request, or a state we never sent): the login waits on.
        answerBrowser(connection, 400, QStringLiteral("unknown request"));
        return;
    }
    answerBrowser(connection, 200, QStringLiteral("授权完成，请回到应用。"));
    stop();
    Handler onReturn = std::move(m_onReturn);
    m_onReturn = nullptr;
    if (onReturn)
        onReturn(request.query);
}

void LoopbackReturn::answerBrowser(LoopbackConnection* connection, int status, const QString& text)
{
    const QByteArray body =
        "<html><head><meta charset=\"utf-8\"></head><body><p>" + text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    connection->answer("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Bad Request")
                       + "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: "
                       + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}
