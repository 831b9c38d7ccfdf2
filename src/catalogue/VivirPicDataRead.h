#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Reads the image cache by picture address. A picture is cached in the image folder under its
// address with every "/" removed (the folder lower-cases names). No state; any thread.
class VivirPicDataRead {
public:
    VivirPicDataRead() = delete;

    static QString cacheFileName(const QString& address);
    // The cached picture decoded at the size it is shown at (the largest shown size when empty),
    // or a null image when there is none or its bytes are no picture within the bounds of one.
    static QImage readImageDataFromCachFileWithPicPath(const QString& address, const QSize& shown = QSize());
    // The path of the cached picture of the address in the image folder; empty when the name is
    // refused there.
    static QString keptPicturePath(const QString& address);
    static bool isImageFileExist(const QString& address);
    // The cache file name taken as a full path.
    static bool isFileExist(const QString& address);
};
