/*
 * Draws a picture from the MD5 digest of its name and returns it as PNG, so equal names and sizes
 * give equal pictures.
 */
#include "DemoPictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

QByteArray DemoPictures::png(const QString& name, int side)
{
    const QByteArray d = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    // The digest has 16 bytes and the indexes reach 17, so 16 and 17 wrap to 0 and 1. The cast to
    // uchar keeps values from turning negative.
    auto byte = [&](int i) { return int(uchar(d[i % d.size()])); };
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor::fromHsv(byte(0) * 359 / 255, 150, 230));
    gradient.setColorAt(1, QColor::fromHsv(byte(1) * 359 / 255, 200, 120));
    // Must come first: a new QImage has uninitialised pixels.
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(QColor::fromHsv(byte(2 + i) * 359 / 255, 120, 250, 140));
        // At side 150 the radius runs from 18 to 55.
        const int r = side / 8 + byte(6 + i) * side / 1024;
        painter.drawEllipse(QPoint(byte(10 + i) * side / 255, byte(14 + i) * side / 255), r, r);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
