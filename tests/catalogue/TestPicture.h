#pragma once

#include "ProbePictures.h"
#include "UniformPng.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

// The bytes of a picture in the given format, at the given quality (the writer's default at -1).
inline QByteArray pictureBytes(const QImage& image, const char* format = "PNG", int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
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

// The picture followed by as many zero bytes as make it weigh the given bytes: the readers stop
// at its end, and the decoder counts every byte it was given.
inline QByteArray weighing(const QByteArray& picture, qint64 bytes)
{
    return picture + QByteArray(qMax<qint64>(bytes - picture.size(), 0), '\0');
}

// The picture made to weigh at least what a smooth photograph of its pixels weighs (16 pixels a
// byte): a picture of flat colour then pays for its pixels, and only the memory its decoding
// holds decides whether it is taken.
inline QByteArray paidFor(const QByteArray& picture)
{
    QByteArray bytes = picture;
    QBuffer buffer(&bytes);
    const QSize size = QImageReader(&buffer).size();
    return weighing(picture, qint64(size.width()) * size.height() / 16);
}

// Artwork as a cover's designer draws it: a gradient, shapes with soft edges, lettering.
inline QImage drawnArtwork(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, side, side);
    sky.setColorAt(0, QColor(0x1f, 0x3a, 0x5f));
    sky.setColorAt(1, QColor(0xe8, 0x8d, 0x67));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(QColor::fromHsv(i * 30, 160, 230, 180));
        painter.setPen(QPen(Qt::white, side / 200.0));
        painter.drawEllipse(QPointF(side * (0.1 + 0.07 * i), side * (0.3 + 0.04 * (i % 5))), side * 0.08, side * 0.08);
    }
    QFont font;
    font.setPixelSize(side / 10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect().adjusted(0, side / 2, 0, 0), Qt::AlignHCenter, QStringLiteral("Night Songs"));
    return image;
}
