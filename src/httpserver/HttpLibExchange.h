/*
 * Adapts one library request and its response to the HttpExchange interface: getters copy out of
 * the request, setters write straight into the response.
 */
#pragma once

#include "platform/HttpExchange.h"

#include <httplib.h>

// A request of the HTTP library and its reply, as the handlers see them.
class HttpLibExchange : public platform::HttpExchange {
public:
    HttpLibExchange(const httplib::Request& request, httplib::Response& response,
                    const httplib::ContentReader* reader = nullptr);

    QByteArray method() const override;
    QByteArray path() const override;
    QByteArray target() const override;
    QByteArray version() const override;
    QByteArray header(const char* name) const override;
    bool readBody(const std::function<bool(const char* data, size_t length)>& receiver) override;

    void setStatus(int status) override;
    void setHeader(const QByteArray& name, const QByteArray& value) override;
    void setContent(const QByteArray& body, const QByteArray& contentType) override;

private:
    // Borrowed, like the two members below, so the exchange must not outlive the handler call it
    // was made for.
    const httplib::Request& m_request;
    httplib::Response& m_response;
    // Null when built without a reader; readBody() then returns false.
    const httplib::ContentReader* m_reader;
};
