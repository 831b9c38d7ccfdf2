// The lines of an answer's head as the curl clients read them, and the Content-Range and
// Content-Length values they take from it. The first byte picks the reader, the rest is the line
// or value. A field's name and value are trimmed pieces of the line, the name without a colon; a
// count is never below -1 and is -1 unless the value holds it in digits.
#include "FuzzCheck.h"

#include "foundation/HttpHeadReader.h"

#include <QByteArray>

namespace {

bool trimmed(const QByteArray& text) { return text == text.trimmed(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* rest = reinterpret_cast<const char*>(data) + 1;
    const QByteArray text(rest, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: {
        const HttpHeadReader::Line line = HttpHeadReader::readLine(rest, size - 1);
        if (line.kind == HttpHeadReader::Line::Field) {
            FUZZ_CHECK(!line.name.isEmpty() && !line.name.contains(':'));
            FUZZ_CHECK(trimmed(line.name) && trimmed(line.value));
            FUZZ_CHECK(text.contains(line.name) && text.contains(line.value));
        } else {
            FUZZ_CHECK(line.name.isEmpty() && line.value.isEmpty());
        }
        FUZZ_CHECK(line.kind == HttpHeadReader::Line::Status || line.status == 0);
        FUZZ_CHECK(line.kind != HttpHeadReader::Line::Status || text.trimmed().startsWith("HTTP/"));
        break;
    }
    case 1: {
        const HttpHeadReader::ContentRange range = HttpHeadReader::readContentRange(text);
        FUZZ_CHECK(range.first >= -1 && range.total >= -1);
        if (range.first >= 0 || range.total >= 0)
            FUZZ_CHECK(text.trimmed().startsWith("bytes "));
        if (range.first >= 0)
            FUZZ_CHECK(text.contains(QByteArray::number(range.first)));
        if (range.total >= 0)
            FUZZ_CHECK(text.contains(QByteArray::number(range.total)));
        break;
    }
    default: {
        const qint64 length = HttpHeadReader::readContentLength(text);
        FUZZ_CHECK(length >= -1);
        if (length >= 0)
            FUZZ_CHECK(QByteArray::number(length).toLongLong() == text.trimmed().toLongLong());
        break;
    }
    }
    return 0;
}
