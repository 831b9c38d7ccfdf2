#pragma once

#include <QImage>
#include <QSize>

#include <functional>

// Scales a picture down to the size it is shown at, holding little beside it: the rows of a
// picture that is not in the 32-bit format the smooth scaling works in (a palette, grey or 16-bit
// picture) are converted a band at a time, and each band is scaled to its share of the scaled
// rows. Qt's scaling converts the whole picture first: it would hold it a second time at full
// size, at 32 bits a pixel or at 64 for a 16-bit one, and fill those pages afresh at every decode.
// A decoder that puts out rows in order (libjpeg) hands them over a band at a time, and the
// picture is never held whole. No state; any thread.
class PictureScaler {
public:
    PictureScaler() = delete;

    // Fills band, made for the picture's next rows (as wide as the picture, as high as the rows,
    // in its format), with them; false when they cannot be had.
    using RowSource = std::function<bool(QImage& band)>;

    // The picture scaled to target, which is smaller than it on both sides, in a 32-bit format;
    // null when the scaled picture cannot be allocated.
    static QImage scaledDown(const QImage& picture, const QSize& target);
    // The same for a picture of the given size and format whose rows come from rows, in order;
    // null when they cannot be had or the scaled picture cannot be allocated.
    static QImage scaledDown(const QSize& picture, QImage::Format format, const QSize& target, const RowSource& rows);
    // The bytes that holds: the scaled picture and one band, as it comes and as it is scaled.
    static qint64 streamedBytes(const QSize& picture, QImage::Format format, const QSize& target);
    // The bytes scaledDown() holds beside a picture of the given size and format: the scaled
    // picture and, for a picture in another format than the scaling's, one band converted.
    // The bits a pixel takes in the format; a format that does not tell (a reader's that does
    // not) is counted at the widest, 16 bits for each of four channels.
    static qint64 bitsPerPixel(QImage::Format format);
    static qint64 heldBytes(const QSize& picture, QImage::Format format, const QSize& target);
    // The most heldBytes() holds for any target no larger than largest, which is smaller than the
    // picture or the picture itself: the band is tallest for the smallest target, the scaled
    // pictures largest for the largest.
    static qint64 mostHeldBytes(const QSize& picture, QImage::Format format, const QSize& largest);
    // The most streamedBytes() holds for rows that a decoder puts out at a fraction of the
    // picture's size, the least of its scales that covers the target, for any target no larger
    // than largest.
    static qint64 mostScaledRowsBytes(const QSize& picture, QImage::Format format, const QSize& largest);
};
