/*
 * Builds the parts of a head-image upload and reads the picture's new address from the reply.
 */
#include "account/UserImageProtocol.h"

#include "account/AccountLogin.h"
#include "catalogue/CatalogueJson.h"
#include "foundation/NSStringMD5.h"
#include "foundation/OAURLEncodingAdditions.h"

QString UserImageProtocol::requestImageUpload() { return AccountLogin::userServiceAddress(); }

// Computed from the id as given, not from the encoded form sent as uid.
QString UserImageProtocol::uploadKey(const QString& userId) { return NSStringMD5::md5(userId + AccountLogin::keySalt()); }

QByteArray UserImageProtocol::imageUploadPostData(const QString& userId, const QByteArray& image)
{
    // The two-argument arg() fills both places in one pass, so a percent sequence in the encoded
    // id is not taken for a place marker. The image is added after toUtf8() and stays raw bytes.
    return QStringLiteral("cmd=403&uid=%1&key=%2&img=")
               .arg(OAURLEncodingAdditions::utf8Encoding(userId), uploadKey(userId))
               .toUtf8()
        + image;
}

QString UserImageProtocol::imageURLFromResponse(const QByteArray& reply)
{
    const auto json = CatalogueJson::parseObject(reply);
    if (!json || CatalogueJson::intValue(*json, "status") != 1)
        return {};
    const QJsonValue icon = json->value(QStringLiteral("icon"));
    return icon.isString() ? icon.toString() : QString();
}
