#pragma once

#include <QByteArray>
#include <QString>

// The head-image upload of the user service (command 403).
class UserImageProtocol {
public:
    UserImageProtocol() = delete;

    // The configured "userlogin" address as it is, else the built-in user-service address.
    static QString requestImageUpload();
    // MD5 of the user id and the key salt.
    static QString uploadKey(const QString& userId);
    // "cmd=403&uid=..&key=..&img=" followed by the image bytes.
    static QByteArray imageUploadPostData(const QString& userId, const QByteArray& image);
    // The new head-image address of a status-1 reply; null otherwise.
    static QString imageURLFromResponse(const QByteArray& reply);
};
