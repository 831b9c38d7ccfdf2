#include "foundation/LoopbackHost.h"

#include <QList>

bool LoopbackHost::isOwn(const QByteArray& host, int port)
{
    if (host.isNull())
        return true;
    const QByteArray value = host.trimmed();
    const qsizetype colon = value.lastIndexOf(':');
    const QByteArray name = colon < 0 ? value : value.left(colon);
    if (name != "127.0.0.1" && name.toLower() != "localhost")
        return false;
    if (colon < 0)
        return port == 80;
    // The port's exact decimal text: a number reader would also take "0<port>", " <port>" or
    // "<port>" followed by a NUL and whatever a page appends after it.
    return value.mid(colon + 1) == QByteArray::number(port);
}

namespace {

// The values of the head's Host lines, in their order (names compared without case or spaces).
QList<QByteArray> hostLines(const QByteArray& head)
{
    QList<QByteArray> hosts;
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty() || lines.at(i) == "\r")
            break; // the end of the header; a line of spaces is none, and a Host line may follow it
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "host")
            hosts.append(line.mid(colon + 1).trimmed());
    }
    return hosts;
}

} // namespace

bool LoopbackHost::isOwnHead(const QByteArray& head, int port)
{
    const QList<QByteArray> hosts = hostLines(head);
    if (hosts.size() > 1)
        return false;
    return isOwn(hosts.value(0), port);
}
