#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class UIImageUtil {
public:
    UIImageUtil() = delete;

    // The image drawn scaled over the whole of a new image of the given size (one pixel a
    // point). A null image gives a transparent image of the size; an empty size gives a null image.
    static QImage reSizeImage(const QImage& image, const QSize& size);
    // The image as JPEG bytes at a quality from 0 to 100; empty for a null image.
    static QByteArray jpegData(const QImage& image, int quality);
};
