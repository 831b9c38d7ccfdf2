#pragma once

#include <QImage>
#include <QSize>

// Scales a picture decoded whole down to the size it is shown at, holding little beside it: the
// rows of a picture that is not in the 32-bit format the smooth scaling works in (a palette, grey
// or 16-bit picture) are converted a band at a time, and each band is scaled to its share of the
// scaled rows. Qt's scaling converts the whole picture first: it would hold it a second time at
// full size, at 32 bits a pixel or at 64 for a 16-bit one, and fill those pages afresh at every
// decode. No state; any thread.
class PictureScaler {
public:
    PictureScaler() = delete;

    // The picture scaled to target, which is smaller than it on both sides, in a 32-bit format;
    // null when the scaled picture cannot be allocated.
    static QImage scaledDown(const QImage& picture, const QSize& target);
    // The bytes scaledDown() holds beside a picture of the given size and format: the scaled
    // picture and, for a picture in another format than the scaling's, one band converted.
    static qint64 heldBytes(const QSize& picture, QImage::Format format, const QSize& target);
};
