#include "foundation/NSDataMD5.h"

#include <QCryptographicHash>

QString NSDataMD5::md5(const QByteArray& data)
{
    if (data.isNull())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}
