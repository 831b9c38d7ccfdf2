/*
 * Builds exceptions that share the name "DB error" and pass their code on through codeInfo; the
 * factories only return the object, so the caller has to throw it.
 */
#include "cloud/DBException.h"

DBException::DBException(quint32 code, const QString& message)
    : BaseException(QStringLiteral("DB error"), message, codeInfo(code))
{
}

DBException DBException::exceptionWithErrorCode(quint32 code, const QString& message) { return {code, message}; }

DBException DBException::exceptionDBOpenError() { return {kOpenError, QStringLiteral("打开数据库失败")}; }

DBException DBException::exceptionDuplicate() { return {kDuplicate, QStringLiteral("已存在此数据")}; }

DBException DBException::excepitonDBOperateError() { return {kOperateError, QStringLiteral("操作数据库错误")}; }
