#pragma once

#include <QImage>
#include <QSize>

#include <functional>

class QIODevice;

// Decodes a JPEG through libjpeg within bounds on the work its scans cause, not only on its
// bytes: every scan of a progressive picture walks every block of the components it covers, and
// a reply of a few megabytes can hold a hundred thousand scans of some 35 bytes each, hours of
// decoding. A picture of more than kMaxScans scans is refused, and so is one whose scans walk
// more than kMaxBlockVisits blocks. Data that libjpeg finds damaged or cut short, which it only
// warns of and fills with grey, refuses the picture too. Between rows of blocks the decode asks
// its stop function, and ends undecoded when that says so (the application's end). No state; any
// thread.
class JpegDecoder {
public:
    JpegDecoder() = delete;

    // More scans than any picture an encoder makes: the usual progressive scripts take 10, the
    // most elaborate a few dozen.
    static constexpr int kMaxScans = 64;
    // The blocks the scans of one decode may walk: ten passes over the three full-size
    // components of the largest picture taken (4096 × 4096), where the usual progressive script
    // takes under five. A few tenths of a second.
    static constexpr qint64 kMaxBlockVisits = 10LL * 3 * (4096 * 4096 / 64);

    enum class Outcome { Decoded, Refused, Stopped };
    struct Result {
        QImage image;
        Outcome outcome = Outcome::Refused;
    };

    // Decodes the JPEG the device holds from its current position, whose header told size, at
    // the smallest of libjpeg's scales (1, 1/2, 1/4, 1/8) that covers target, then scales it to
    // target. libjpeg's own buffers are held within maxMemory. stop is asked between rows of
    // blocks; a null one never stops. A refusal leaves a log line.
    static Result decode(QIODevice& device, const QSize& size, const QSize& target, qint64 maxMemory,
                         const std::function<bool()>& stop);
};
