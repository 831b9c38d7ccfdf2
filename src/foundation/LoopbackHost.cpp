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

QByteArray LoopbackHost::hostOf(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            break; // the end of the header
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "host")
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}
