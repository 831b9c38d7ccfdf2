#pragma once

#include "catalogue/FullImageResponse.h"

#include <QByteArray>

#include <memory>

// The singer picture services: the image list behind the now-playing screen and the older
// full-size pictures. No state; any thread.
class ImageProtocol {
public:
    ImageProtocol() = delete;

    // The name is trimmed, then escaped.
    static QString fullSingerImageRequestURLHD(const QString& singerName);
    static QString fullSingerImageRequestURL(const QString& singerName, const QString& fileName, bool verify);
    // Null for an absent or empty body; status 0 with nothing else for unreadable JSON.
    static std::unique_ptr<FullImageResponse> createFullImageResponse(const QByteArray& body);
};
