#pragma once

#include "foundation/JpegSegments.h"

#include <QImage>
#include <QSize>

#include <functional>

class QIODevice;

// Decodes a JPEG through libjpeg within bounds on the work its scans cause, not only on its
// bytes: every scan of a progressive picture walks every block of the components it covers, and
// a reply of a few megabytes can hold a hundred thousand scans of some 35 bytes each, hours of
// decoding. A picture of more than kMaxScans scans is refused, and so is one whose scans walk
// more blocks than its caller's bound. Data that libjpeg finds damaged or cut short, which it only
// warns of and fills with grey, refuses the picture too, and so does a frame that libjpeg reads
// otherwise than the walk the picture was counted by (JpegSegments). Between rows of blocks the
// decode asks its stop function, and ends undecoded when that says so (the application's end).
// No state; any thread.
class JpegDecoder {
public:
    JpegDecoder() = delete;

    // More scans than any picture an encoder makes: the usual progressive scripts take 10, the
    // most elaborate a few dozen.
    static constexpr int kMaxScans = 64;
    // The blocks the scans of a picture of the given pixels may walk: ten passes over its three
    // components at full size, where the usual progressive scripts take under five. For a
    // 4096 × 4096 picture, a few tenths of a second.
    static qint64 blockVisitsFor(qint64 pixels) { return 10 * 3 * pixels / 64; }

    struct Bounds {
        // What libjpeg's own buffers may hold (a progressive picture's coefficients).
        qint64 memory = 0;
        // The blocks the scans may walk, every scan counting each block of its components.
        qint64 blockVisits = 0;
    };

    enum class Outcome { Decoded, Refused, Stopped };
    struct Result {
        QImage image;
        Outcome outcome = Outcome::Refused;
    };

    // The size libjpeg puts a picture of the given size out at for target: the smallest of its
    // scales (1, 1/2, 1/4, 1/8) that covers target.
    static QSize decodedSize(const QSize& size, const QSize& target);
    // The bytes a decode of a picture of the given size holds beside libjpeg's own for target:
    // the band of rows it scales and the pictures they are scaled to (PictureScaler).
    static qint64 heldBytes(const QSize& size, const QSize& target);
    // The most heldBytes() holds for any target no larger than largest.
    static qint64 mostHeldBytes(const QSize& size, const QSize& largest);

    // Decodes the JPEG the device holds from its current position, whose walk found frame, at
    // decodedSize(), its rows scaled to target a band at a time as they come
    // (PictureScaler::scaledFromRows()), within bounds. A picture whose frame libjpeg reads
    // otherwise is refused undecoded: what it would hold is not what was counted. stop is asked
    // between rows of blocks; a null one never stops. A refusal leaves a log line.
    static Result decode(QIODevice& device, const JpegSegments::Frame& frame, const QSize& target,
                         const Bounds& bounds, const std::function<bool()>& stop);
};
