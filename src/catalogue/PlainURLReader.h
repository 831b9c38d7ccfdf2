#pragma once

#include <QByteArray>
#include <QString>

// A plain synchronous read of a URL (http and https only), the way the video tracker lookups
// fetch their replies: no user agent of the HTTP jobs, redirects followed. Blocks the calling
// thread; never call it on the main thread.
class PlainURLReader {
public:
    PlainURLReader() = delete;

    // The body, whatever the HTTP status; null when nothing could be read (no connection, a
    // transport error, or a body longer than maxBytes).
    static QByteArray read(const QString& url, qsizetype maxBytes);
};
