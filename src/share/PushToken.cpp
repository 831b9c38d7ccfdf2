/*
 * Hashes the prefixed device identifier with SHA-256, so the same identifier gives the same token.
 */
#include "share/PushToken.h"

#include "platform/DeviceInfo.h"

#include <QCryptographicHash>

QString PushToken::deviceToken()
{
    const QByteArray seed = "push-token:" + platform::DeviceInfo::current().identifier.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex());
}
