#pragma once

#include <QByteArray>

#include <cstddef>
#include <functional>

namespace platform {

// One request a loopback HTTP server hands its handlers, and the reply they write into. Lives for
// the handler's call, on the thread that serves the connection.
class HttpExchange {
public:
    virtual ~HttpExchange() = default;

    virtual QByteArray method() const = 0;
    // The path decoded, without the query.
    virtual QByteArray path() const = 0;
    // The request target as it came.
    virtual QByteArray target() const = 0;
    // "HTTP/1.1", "HTTP/1.0".
    virtual QByteArray version() const = 0;
    // The header's value, empty when the request has none.
    virtual QByteArray header(const char* name) const = 0;
    // A POST's body in the pieces it arrives in, a multipart body as plain bytes like any other;
    // false when it could not be read whole or the receiver refused a piece.
    virtual bool readBody(const std::function<bool(const char* data, size_t length)>& receiver) = 0;

    virtual void setStatus(int status) = 0;
    virtual void setHeader(const QByteArray& name, const QByteArray& value) = 0;
    virtual void setContent(const QByteArray& body, const QByteArray& contentType) = 0;
};

} // namespace platform
