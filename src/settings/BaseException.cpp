/*
 * Keeps a failure's code inside its user info map: the factory stores it there through codeInfo,
 * and errorCode reads it back under the same key.
 */
#include "settings/BaseException.h"

BaseException::BaseException(const QString& name, const QString& reason, const QVariantMap& userInfo)
    : std::runtime_error(reason.toStdString())
    , m_name(name)
    , m_reason(reason)
    , m_userInfo(userInfo)
{
}

BaseException BaseException::exceptionWithErrorCode(quint32 code, const QString& message)
{
    return BaseException(QStringLiteral("base error"), message, codeInfo(code));
}

quint32 BaseException::errorCode() const
{
    const QVariant code = m_userInfo.value(QStringLiteral("errorCode"));
    // A stored value that does not convert to a number gives 0, not kNoCode.
    return code.isValid() ? code.toUInt() : kNoCode;
}

QVariantMap BaseException::codeInfo(quint32 code) { return {{QStringLiteral("errorCode"), code}}; }
