/*
 * Turns single header lines and two numeric header values into plain results, with no state kept
 * between calls, so the caller must track which answer a field belongs to.
 */
#include "foundation/HttpHeadReader.h"

#include <QList>

namespace {

// A count of decimal digits alone; -1 for anything else.
qint64 count(const QByteArray& text)
{
    const QByteArray digits = text.trimmed();
    if (digits.isEmpty())
        return -1;
    // toLongLong() alone would accept a sign, so "+5" or "-5" has to be turned away here.
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : -1;
}

} // namespace

HttpHeadReader::Line HttpHeadReader::readLine(const char* data, size_t size)
{
    Line line;
    const QByteArray text = QByteArray(data, qsizetype(size)).trimmed();
    if (text.startsWith("HTTP/")) {
        line.kind = Line::Status;
        const QList<QByteArray> parts = text.split(' ');
        // A code that is not a number, or a second space before it, gives 0 as well.
        line.status = parts.size() > 1 ? parts[1].toInt() : 0;
    } else if (const qsizetype colon = text.indexOf(':'); colon > 0) {
        line.kind = Line::Field;
        line.name = text.left(colon).trimmed();
        // Only the first colon splits, so "Host: a:80" keeps "a:80".
        line.value = text.mid(colon + 1).trimmed();
    }
    return line;
}

HttpHeadReader::ContentRange HttpHeadReader::readContentRange(const QByteArray& value)
{
    ContentRange range;
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes "))
        return range;
    const qsizetype slash = v.indexOf('/');
    // "<first>-<last>", or "*" when the range asked for cannot be served.
    const QByteArray span = v.mid(6, slash < 0 ? -1 : slash - 6);
    if (const qsizetype dash = span.indexOf('-'); dash >= 0)
        range.first = count(span.left(dash));
    if (slash >= 0)
        range.total = count(v.mid(slash + 1));
    return range;
}

qint64 HttpHeadReader::readContentLength(const QByteArray& value) { return count(value); }
