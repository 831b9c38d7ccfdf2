#pragma once

#include <QImage>
#include <QSize>

class UIImageUtil {
public:
    UIImageUtil() = delete;

    // The image drawn scaled over the whole of a new image of the given size (one pixel a
    // point). A null image gives a transparent image of the size; an empty size gives a null image.
    static QImage reSizeImage(const QImage& image, const QSize& size);
};
