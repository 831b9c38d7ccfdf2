/*
 * Gives database failures one exception type, with a factory for each fixed code and another that
 * takes the caller's own code and text, all returning by value.
 */
#pragma once

#include "settings/BaseException.h"

// A database failure ("DB error").
class DBException : public BaseException {
public:
    static constexpr quint32 kOpenError = 1900;
    static constexpr quint32 kDuplicate = 1902;
    static constexpr quint32 kOperateError = 1903;

    DBException(quint32 code, const QString& message);
    static DBException exceptionWithErrorCode(quint32 code, const QString& message);
    static DBException exceptionDBOpenError();
    static DBException exceptionDuplicate();
    static DBException excepitonDBOperateError();
};
