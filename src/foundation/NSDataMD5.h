#pragma once

#include <QByteArray>
#include <QString>

// MD5 digests of bytes.
class NSDataMD5 {
public:
    NSDataMD5() = delete;

    // 32 lower-case hexadecimal digits; a null QString for null data.
    static QString md5(const QByteArray& data);
};
