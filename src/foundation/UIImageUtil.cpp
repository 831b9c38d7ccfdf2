/*
 * Scales images by painting them and encodes them as JPEG in memory, leaving the source image as
 * it was.
 */
#include "foundation/UIImageUtil.h"

#include <QBuffer>
#include <QPainter>

QImage UIImageUtil::reSizeImage(const QImage& image, const QSize& size)
{
    if (size.isEmpty())
        return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the fill must come before painting; translucent
    // sources would otherwise blend with leftover memory.
    out.fill(Qt::transparent);
    if (!image.isNull()) {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), image);
    }
    return out;
}

QByteArray UIImageUtil::jpegData(const QImage& image, int quality)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}
