#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace ui {
class View;
}

// Images in the colours of the current skin. A recoloured image is kept as a PNG file named
// after the image in the current skin's image folder, so each image is recoloured once per skin.
// No image is a null QImage. Main thread (images are made for the screens).
class UIImageSkinManager {
public:
    UIImageSkinManager() = delete;

    // Colour types: the skin field whose colour tints the image.
    enum ColorType {
        None = 0,
        BarColor = 1,
        MainColor = 2,
        ButtonColor = 3,
        NowPlayLoadColor = 4,
        TabBarBgColor = 5,
        BarTextColor = 6,
    };

    // Under the default skin the plain bundle image; else the skin's own variant (its
    // `skinhead` followed by the name) when the bundle has one; else the image tinted to the
    // colour of the type (types 1 to 6) or the plain image. Without a current skin record the
    // plain image.
    static QImage imageNamed(const QString& name, int colorType);
    // The bundle image recoloured to the colour text, through the skin folder's files. An empty
    // text gives the plain image; a text that does not parse (a null one included) tints with
    // black. A name that is not a plain file name is recoloured but not kept.
    static QImage ImageWithName(const QString& name, const QString& color);

    // The image's pixels as bytes A, R, G, B (colours premultiplied), rows of 4 x width bytes;
    // null for a null image.
    static QByteArray getImageARGBData(const QImage& image);
    // The image of such bytes; null when the size is empty or the bytes are too few.
    static QImage createImageByARGBData(const QByteArray& data, int width, int height);

    // Image helpers of the same family.
    static bool isRetinaView();
    static QImage ImageWithName(const QString& name);
    // The image drawn at its size in points into a bitmap of its pixel size, as A, R, G, B bytes.
    static QByteArray RequestImagePixelData(const QImage& image);
    static QImage scaleImage(const QImage& image, qreal scale);
    static QImage reSizeImage(const QImage& image, const QSize& size);
    static QImage reRectImage(const QImage& image, const QRect& rect);
    // b filling an image of b's size, with a scaled to b's height drawn over the same area.
    static QImage addImage(const QImage& a, const QImage& b);
    // The part of the bitmap inside the rectangle (pixels).
    static QImage getSubImage(const QImage& image, const QRect& rect);
    // The view drawn into an image of the rectangle's size, shifted by its origin with each
    // coordinate truncated to a whole number.
    static QImage screenImage(const ui::View* view, const QRectF& rect);
    static QImage WindowsImage(const ui::View* view, const QRectF& rect);
};
