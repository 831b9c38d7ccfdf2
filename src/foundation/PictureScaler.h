#pragma once

#include <QImage>
#include <QSize>

#include <functional>

// Scales a picture decoded whole down to the size it is shown at, holding little beside it: the
// rows of a picture that is not in the 32-bit format the smooth scaling works in (a palette, grey
// or 16-bit picture) are converted a band at a time, and each band is scaled to its share of the
// scaled rows. Qt's scaling converts the whole picture first: it would hold it a second time at
// full size, at 32 bits a pixel or at 64 for a 16-bit one, and fill those pages afresh at every
// decode. A decoder that puts its rows out in order (libjpeg) hands them over a band at a time,
// and the picture is never held whole. No state; any thread.
class PictureScaler {
public:
    PictureScaler() = delete;

    // The picture scaled to target, which is smaller than it on both sides, in a 32-bit format;
    // null when the scaled picture cannot be allocated.
    static QImage scaledDown(const QImage& picture, const QSize& target);
    // The bits a pixel takes in the format; a format that does not tell (a reader's that does
    // not) is counted at the widest, 16 bits for each of four channels.
    static qint64 bitsPerPixel(QImage::Format format);
    // The bytes scaledDown() holds beside a picture of the given size and format: the scaled
    // picture and, for a picture in another format than the scaling's, one band converted.
    static qint64 heldBytes(const QSize& picture, QImage::Format format, const QSize& target);
    // The most heldBytes() holds for any target no larger than largest, which is smaller than the
    // picture or the picture itself: the band is tallest for the smallest target, the scaled
    // pictures largest for the largest.
    static qint64 mostHeldBytes(const QSize& picture, QImage::Format format, const QSize& largest);

    // The rows a band of rows from a decoder takes.
    static constexpr int kRowsPerBand = 16;
    // Fills band, made for the picture's next rows (as wide as the picture, kRowsPerBand high or
    // the rows left, in its format), with them; false when they cannot be had.
    using RowSource = std::function<bool(QImage& band)>;
    // The picture of the given size and format whose rows come from rows, in order, scaled to
    // target, which is no larger than it on either side, in a 32-bit format: each band is scaled
    // to the target's width as it comes, and the picture of that width then to the target's
    // height, two passes of the smooth scaling that give what its one pass gives to a level of a
    // channel. Null when the rows cannot be had or the pictures cannot be allocated.
    static QImage scaledFromRows(const QSize& picture, QImage::Format format, const QSize& target,
                                 const RowSource& rows);
    // The bytes scaledFromRows() holds: a band as it comes, at 32 bits and scaled, the picture of
    // the target's width and the target.
    static qint64 fromRowsBytes(const QSize& picture, QImage::Format format, const QSize& target);
};
