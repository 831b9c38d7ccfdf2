#pragma once

#include <QString>
#include <QVariantMap>

#include <stdexcept>

// A failure of a blocking service or database access object: a name, a message and a numeric
// code kept under "errorCode" in the user info (999 when it is missing).
class BaseException : public std::runtime_error {
public:
    static constexpr quint32 kNoCode = 999;

    BaseException(const QString& name, const QString& reason, const QVariantMap& userInfo);
    static BaseException exceptionWithErrorCode(quint32 code, const QString& message);

    QString name() const { return m_name; }
    QString reason() const { return m_reason; }
    QVariantMap userInfo() const { return m_userInfo; }
    quint32 errorCode() const;

protected:
    static QVariantMap codeInfo(quint32 code);

private:
    QString m_name;
    QString m_reason;
    QVariantMap m_userInfo;
};
