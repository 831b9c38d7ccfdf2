/*
 * Hashes bytes in memory to hexadecimal text, and files to raw digest bytes.
 */
#include "foundation/NSDataMD5.h"

#include "platform/KeptFile.h"

#include <QCryptographicHash>
#include <QFile>

QString NSDataMD5::md5(const QByteArray& data)
{
    // Tests null, not empty: an empty but non-null array still gets the MD5 of zero bytes.
    if (data.isNull())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QByteArray NSDataMD5::ofFile(const QString& path, QString* error)
{
    QFile file;
    QCryptographicHash md5(QCryptographicHash::Md5);
    // Anything but a regular file is turned away before a read starts.
    if (platform::KeptFile::openRegular(path, file) != platform::KeptFile::Found::File) {
        if (error)
            *error = QStringLiteral("missing or no regular file");
        return {};
    }
    if (!md5.addData(&file)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return md5.result();
}
