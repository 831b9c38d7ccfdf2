#pragma once

#include <QByteArray>
#include <QString>

// MD5 digests of bytes and of files.
class NSDataMD5 {
public:
    NSDataMD5() = delete;

    // 32 lower-case hexadecimal digits; a null QString for null data.
    static QString md5(const QByteArray& data);
    // The 16-byte digest of the file at path, read piece by piece; empty when it cannot be read,
    // and then error (when given) says why.
    static QByteArray ofFile(const QString& path, QString* error = nullptr);
};
