#pragma once

#include "foundation/JpegSegments.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// What decoding a picture holds, reckoned from its header before a pixel is decoded: its depth
// and channels, and the size it is held at, which is the size it is shown at where the reader
// decodes scaled (JPEG, an 8-bit colour PNG whose rows come in order), else its full size, a band
// of it at 32 bits a pixel and the scaled picture (PictureScaler). A picture is taken when what
// it holds at any size it is shown at is within PictureDecoder::kMaxDecodeBytes, so that it is
// taken or refused alike wherever it is shown. No state; any thread.
class PictureDecodeCost {
public:
    PictureDecodeCost() = delete;

    // What a picture's header tells of its decoding: by the walk over a JPEG's segments, by the
    // image reader for a PNG or a BMP.
    struct Header {
        QByteArray format;
        QSize size;
        // The reader's format for a PNG or a BMP; a JPEG's rows come at 32 bits a pixel or 8 of
        // grey.
        QImage::Format pixels = QImage::Format_Invalid;
        // Whether a PNG's rows come interlaced (PictureHeader::isInterlacedPng).
        bool interlaced = false;
        // A JPEG's frame as its walk found it, which tells what libjpeg holds and which libjpeg
        // must read alike.
        JpegSegments::Frame jpegFrame;
    };

    // Whether the reader decodes straight to the size asked, holding little more than that: JPEG
    // (libjpeg decodes at a fraction) and a PNG of 8-bit colour whose rows come in order (scaled
    // row by row). Other PNGs, and BMP, are decoded whole.
    static bool readsScaled(const Header& header);
    // The bytes decoding the picture holds at the size target, which covers what is shown.
    static qint64 bytesAt(const Header& header, const QSize& target);
    // The most bytesAt() holds at any size the picture is shown at.
    static qint64 mostBytes(const Header& header);
    // Whether mostBytes() is within PictureDecoder::kMaxDecodeBytes.
    static bool fits(const Header& header);
};
