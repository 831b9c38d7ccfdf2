#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Decodes the pictures that come from outside (the service's replies and the files kept from
// them) within bounds, so that no picture can take the machine's memory: the header is read
// first and a picture that names more pixels than kMaxPixels is refused undecoded; any other is
// decoded straight to the size it is shown at (PNG and JPEG decode scaled row by row, never
// holding the full size). A refused picture gives a null image and leaves a log line. No state;
// any thread.
class PictureDecoder {
public:
    PictureDecoder() = delete;

    // The most bytes a picture reply may carry; the roads that fetch pictures ask for no more.
    static constexpr qint64 kMaxBytes = 4LL * 1024 * 1024;
    // The most pixels a picture's header may name (a 4096 × 4096 picture).
    static constexpr qint64 kMaxPixels = 4096LL * 4096;
    // The size a picture is decoded at when its road names none: the window's longer side.
    static constexpr int kLargestShownSide = 1024;

    // The picture of the bytes, decoded to cover shown (its proportions kept, never larger than
    // it is): null for bytes that are no picture or name too many pixels. An empty shown size
    // stands for the largest a picture is shown at.
    static QImage decode(const QByteArray& bytes, const QSize& shown = QSize());
    // The same for the bytes of a file; null when there is no such file.
    static QImage decodeFile(const QString& path, const QSize& shown = QSize());
    // Whether the bytes are a picture decode() takes, found without holding its pixels.
    static bool isPicture(const QByteArray& bytes);

    // The size a picture of the given size is decoded at to cover shown.
    static QSize decodedSize(const QSize& picture, const QSize& shown);
};
