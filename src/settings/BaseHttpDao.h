#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>

class HttpRequest;

// The base of the synchronous service clients: posts a body or form fields on the calling thread
// (never the main thread), waits for the answer and raises HttpException on any failure. The
// header dictionary's "UserAgent" names the tag of the request's user agent.
class BaseHttpDao {
public:
    virtual ~BaseHttpDao() = default;

    static constexpr int kFormTimeOutSeconds = 20;
    static constexpr int kPostTimeOutSeconds = 15;
    // Further attempts after an exchange that timed out.
    static constexpr int kRetries = 3;

    std::shared_ptr<HttpRequest> createFormRequest(const QString& url, const QVariantMap& header) const;
    // The reply body; raises 999 for a status other than 200, a failed exchange or an empty body.
    QByteArray doPostThrowHttpExceptionWithUrl(const QString& url, const QByteArray& postData,
                                               const QVariantMap& header) const;
    // The fields as an escaped form; the reply body may be empty.
    QByteArray doPostThrowHttpExceptionWithUrl(const QString& url, const QVariantMap& postParams,
                                               const QVariantMap& header) const;

    // The fields as a form body, every key and value escaped.
    static QByteArray formBody(const QVariantMap& fields);

protected:
    // The bound of the reader the replies go to: no longer reply is received.
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

private:
    QByteArray post(const QString& url, const QByteArray& body, const QByteArray& contentType,
                    const QVariantMap& header, bool emptyIsError) const;

    qint64 m_maxReplyBytes = 0;
};
