#pragma once

#include "ProbePictures.h"
#include "UniformPng.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// The bytes of a picture in the given format.
inline QByteArray pictureBytes(const QImage& image, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The bytes of a small PNG picture of the given size and colour, for the image cache.
inline QByteArray pngBytes(int side = 4, const QColor& colour = Qt::red)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return pictureBytes(image);
}

// A PNG of a few kilobytes whose header names 5000 × 5000 pixels (100 MB once decoded), more
// than a picture may have: it is refused before it is decoded.
inline QByteArray oversizedPngBytes()
{
    QImage image(5000, 5000, QImage::Format_Mono);
    image.fill(1);
    return pictureBytes(image);
}

// A one-colour PNG of the given size and form (UniformPng), a few kilobytes however large.
inline QByteArray uniformPngBytes(int width, int height, int bitDepth, UniformPng::ColourType type,
                                  bool interlaced = false)
{
    return QByteArray::fromStdString(UniformPng::bytes(width, height, bitDepth, type, interlaced));
}

// The body the demo service answers for every picture in a probe's mode (ProbePictures).
inline QByteArray probePictureBytes(const char* mode)
{
    return QByteArray::fromStdString(*ProbePictures::forMode(mode)->body);
}

// The demo service's "deep" picture: 4096 × 4096 pixels, within the pixel count a picture may
// have, at 16 bits for each of four channels (128 MiB once decoded).
inline QByteArray deepPngBytes()
{
    static const QByteArray bytes = probePictureBytes("deep");
    return bytes;
}

// The demo service's "ico" picture: an icon whose directory names 1 × 1 pixels and whose image
// is the "deep" PNG.
inline QByteArray deepIcoBytes()
{
    static const QByteArray bytes = probePictureBytes("ico");
    return bytes;
}
