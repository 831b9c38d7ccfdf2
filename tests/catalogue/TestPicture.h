#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// The bytes of a small PNG picture of the given size and colour, for the image cache.
inline QByteArray pngBytes(int side = 4, const QColor& colour = Qt::red)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
