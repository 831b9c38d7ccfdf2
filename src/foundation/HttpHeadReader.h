#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

// What the curl clients read of an answer's head, from the lines curl hands their header
// callbacks one at a time.
class HttpHeadReader {
public:
    HttpHeadReader() = delete;

    struct Line {
        enum Kind { Status, Field, Other };
        Kind kind = Other;
        int status = 0;   // of a status line; 0 when it names none
        QByteArray name;  // of a field, trimmed
        QByteArray value; // of a field, trimmed
    };
    // A status line ("HTTP/1.1 206 Partial Content") starts the head of the next answer (after a
    // redirect or an interim answer); "name: value" is a field; anything else (the empty line
    // that ends a head) is neither.
    static Line readLine(const char* data, size_t size);

    // A Content-Range value, "bytes <first>-<last>/<total>": the first byte and the total, each
    // -1 when it is "*" or not a count.
    struct ContentRange {
        qint64 first = -1;
        qint64 total = -1;
    };
    static ContentRange readContentRange(const QByteArray& value);

    // A Content-Length value: the count, or -1 when the value is not a count (a sign, a
    // fraction, a number past 64 bits).
    static qint64 readContentLength(const QByteArray& value);
};
