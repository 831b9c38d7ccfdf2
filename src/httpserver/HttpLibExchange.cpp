#include "httpserver/HttpLibExchange.h"

#include <utility>

HttpLibExchange::HttpLibExchange(const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader* reader)
    : m_request(request)
    , m_response(response)
    , m_reader(reader)
{
}

QByteArray HttpLibExchange::method() const { return QByteArray::fromStdString(m_request.method); }

QByteArray HttpLibExchange::path() const { return QByteArray::fromStdString(m_request.path); }

QByteArray HttpLibExchange::target() const { return QByteArray::fromStdString(m_request.target); }

QByteArray HttpLibExchange::version() const { return QByteArray::fromStdString(m_request.version); }

QByteArray HttpLibExchange::header(const char* name) const
{
    return m_request.has_header(name) ? QByteArray::fromStdString(m_request.get_header_value(name)) : QByteArray();
}

// The library hands a multipart body only to its own part parser, in part-sized bits; the
// handlers read the raw body in their own pieces, so the request is read as a plain one. The
// request is the connection's own (not const), only the reader's view of it is.
bool HttpLibExchange::readBody(const std::function<bool(const char* data, size_t length)>& receiver)
{
    if (!m_reader)
        return false;
    auto& headers = const_cast<httplib::Request&>(m_request).headers;
    const auto type = headers.find("Content-Type");
    const bool multipart = type != headers.end() && m_request.is_multipart_form_data();
    std::string saved;
    if (multipart)
        saved = std::exchange(type->second, "application/octet-stream");
    const bool read = (*m_reader)(httplib::ContentReceiver(receiver));
    if (multipart)
        type->second = saved;
    return read;
}

void HttpLibExchange::setStatus(int status) { m_response.status = status; }

void HttpLibExchange::setHeader(const QByteArray& name, const QByteArray& value)
{
    m_response.set_header(name.toStdString(), value.toStdString());
}

void HttpLibExchange::setContent(const QByteArray& body, const QByteArray& contentType)
{
    m_response.set_content(body.toStdString(), contentType.toStdString());
}
