#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Decodes the pictures that come from outside (the service's replies and the files kept from
// them) within bounds, so that no picture can take the machine's memory. Only PNG, JPEG and BMP
// are taken: their header tells the size and depth the reader decodes to, where other formats
// may name one size and decode another (an icon's directory can name one pixel and hold a
// picture of millions). The header is read first, and a picture is refused undecoded when it
// names more than kMaxPixels pixels, or more than its bytes pay for (paidPixels(): a picture is
// decoded again at every view of it, and a few kilobytes of flat colour can name a picture that
// takes a tenth of a second to decode), or when decoding it would hold more than kMaxDecodeBytes
// at any size it is shown at (PictureDecodeCost), so that it is taken or refused alike wherever
// it is shown. A JPEG decodes through libjpeg within bounds on
// the work of its scans, which its bytes pay for too (JpegDecoder). A picture that decodes to
// another size or depth than its header told is refused, and so is one whose data ends early;
// Qt's own allocation limit for readers stands behind the count. The header is read by walks of
// our own first where a library's header read costs more than its bytes: a JPEG's segments
// (JpegSegments) and a PNG's chunks and texts (PngChunks) are counted, and a picture of more
// than any real one has is refused unread. At the application's end every read of a decode
// under way fails, so that it ends at its next read. At most kMaxDecodesAtOnce
// pictures decode at once, and together they hold no more than kMaxDecodeBytes, unless one runs
// alone (PictureDecodeSlots).
// The main thread decodes none of its own (PictureDecodeQueue hands its pictures over); were it
// to, it would not wait for a slot, and the others would wait for its decode. A refused picture
// gives a null image and leaves a log line. Any thread.
class PictureDecoder {
public:
    PictureDecoder() = delete;

    // The most bytes a picture reply may carry; the roads that fetch pictures ask for no more.
    static constexpr qint64 kMaxBytes = 4LL * 1024 * 1024;
    // The most pixels a picture's header may name (a 4096 × 4096 picture).
    static constexpr qint64 kMaxPixels = 4096LL * 4096;
    // The pixels any picture may name, whatever it weighs: one this size decodes in a few
    // milliseconds.
    static constexpr qint64 kCheapPixels = 1024LL * 1024;
    // The pixels each byte of a picture pays for beyond kCheapPixels. Photographs name a few
    // pixels a byte as JPEG (2 to 16 at typical qualities, smooth ones the most) and less as
    // PNG, drawn artwork some tens at most; only large pictures of flat colour name more.
    static constexpr qint64 kPixelsPerByte = 64;
    // The most memory one decode may hold, and the decodes at once together, so that the
    // decodes, the replies the network holds (HttpSharedQueue) and what is shown stay within half
    // the application's own memory again. It takes a progressive JPEG of 4:2:0 colour of some
    // 9.6 million pixels when square (3100 × 3100), 8.6 million when one and a half times as wide
    // as it is high (PictureDecodeCost reckons each), any baseline JPEG, and an 8-bit PNG in rows
    // in order of any shape up to 4096 on a side (beyond, a panorama some ten times as wide as it
    // is high).
    static constexpr qint64 kMaxDecodeBytes = 40LL * 1024 * 1024;
    // How many pictures decode at once.
    static constexpr int kMaxDecodesAtOnce = 2;
    // The size a picture is decoded at when its road names none: the window's longer side.
    static constexpr int kLargestShownSide = 1024;

    // The picture of the bytes, decoded to cover shown (its proportions kept, never larger than
    // it is): null for bytes that are no picture or that are refused. An empty shown size
    // stands for the largest a picture is shown at.
    static QImage decode(const QByteArray& bytes, const QSize& shown = QSize());
    // The same for the bytes a device that can seek holds from its position on (a picture's
    // header is walked before it is read again); it is only read. Null for a sequential device.
    static QImage decode(QIODevice& device, const QSize& shown = QSize());
    // The same for a picture kept in a file; null when there is no such file. A kept picture
    // that is refused is removed: it would be refused again at every read, and a road that
    // finds no file fetches the picture anew.
    static QImage decodeFile(const QString& path, const QSize& shown = QSize());
    // Whether the bytes are a picture decode() takes at any size it is shown at, found without
    // holding its pixels.
    static bool isPicture(const QByteArray& bytes);
    // The same for a picture kept in a file, removed when it is refused (as by decodeFile()).
    static bool isPictureFile(const QString& path);

    // The most pixels a picture of the given bytes may name: kCheapPixels and kPixelsPerByte
    // for each byte, up to kMaxPixels.
    static qint64 paidPixels(qint64 bytes);

    // The size a picture of the given size is decoded at to cover shown.
    static QSize decodedSize(const QSize& picture, const QSize& shown);
};
