#pragma once

#include <QByteArray>
#include <QString>

// A plain synchronous read of a URL, the way the video tracker lookups fetch their replies: the
// application's HTTP client without the service-region check. Blocks the calling thread; from
// the main thread it gives nothing, as the main thread never waits for the network.
class PlainURLReader {
public:
    PlainURLReader() = delete;

    // The body, whatever the HTTP status; null when nothing could be read (no connection, a
    // transport error, an empty body, or a body longer than maxBytes).
    static QByteArray read(const QString& url, qsizetype maxBytes);
    // The same for a picture (HttpRequest::setCarriesPicture()).
    static QByteArray readPicture(const QString& url);
};
