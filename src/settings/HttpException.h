#pragma once

#include <QString>

#include <exception>

// What the synchronous service clients raise on any failure: named "http error", the message as
// its reason and a numeric code (999 for transport failures, else the service's status).
class HttpException : public std::exception {
public:
    static constexpr quint32 kTransportError = 999;

    HttpException(quint32 errorCode, const QString& message)
        : m_code(errorCode)
        , m_reason(message)
        , m_what(message.toUtf8())
    {
    }
    static HttpException exceptionWithErrorCode(quint32 errorCode, const QString& message)
    {
        return HttpException(errorCode, message);
    }

    QString name() const { return QStringLiteral("http error"); }
    QString reason() const { return m_reason; }
    quint32 errorCode() const { return m_code; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    quint32 m_code;
    QString m_reason;
    QByteArray m_what;
};
