/*
 * Passes the name "http error", message and code to the base.
 */
#include "cloud/HttpException.h"

HttpException::HttpException(quint32 code, const QString& message)
    : BaseException(QStringLiteral("http error"), message, codeInfo(code))
{
}
