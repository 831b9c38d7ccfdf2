#pragma once

#include "cloud/BaseException.h"

// A failure of a blocking service request ("http error").
class HttpException : public BaseException {
public:
    HttpException(quint32 code, const QString& message);
    static HttpException exceptionWithErrorCode(quint32 code, const QString& message) { return {code, message}; }
};
