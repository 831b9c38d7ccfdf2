/*
 * Finds or makes the images of the current skin. A request first tries the images of the bundle;
 * only when a tint is wanted does it look for a kept PNG in the skin's folder, and only when that
 * gives no image is the plain one unpacked to A, R, G, B bytes, tinted, packed again and written
 * there. The remaining functions scale, cut and combine images and share no state with the
 * tinting.
 */
#include "commonview/UIImageSkinManager.h"

#include "commonview/CommonViewLog.h"
#include "commonview/SkinConfig.h"
#include "commonview/SkinManager.h"
#include "commonview/SkinResources.h"
#include "foundation/GraphicTool.h"
#include "foundation/MXCommonTools.h"
#include "foundation/PictureDecoder.h"
#include "foundation/UIColorColorEx.h"
#include "foundation/UIImageUtil.h"
#include "foundation/fileengine.h"
#include "platform/KeptFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Files made before this day were tinted by an older curve and are made again.
QDateTime oldestCurrentFile() { return QDateTime(QDate(2012, 8, 29), QTime(0, 0), Qt::LocalTime); }

// A type without a colour gives a null text; imageNamed() checks the range first, so it does not
// get that far.
QString colorOfType(const SkinInfo& skin, int colorType)
{
    switch (colorType) {
    case UIImageSkinManager::BarColor: return skin.barcolor;
    case UIImageSkinManager::MainColor: return skin.maincolor;
    case UIImageSkinManager::ButtonColor: return skin.buttoncolor;
    case UIImageSkinManager::NowPlayLoadColor: return skin.nowplayloadcolor;
    case UIImageSkinManager::TabBarBgColor: return skin.tabbarbgcolor;
    case UIImageSkinManager::BarTextColor: return skin.bartextcolor;
    default: return {};
    }
}

// The path of the kept tinted file, null when it cannot be kept.
QString keptFile(const QString& name)
{
    // The name becomes part of a path, so one that is not a plain file name gets no kept file.
    if (!SkinResources::isPlainName(name))
        return {};
    const QString folder = fileengine::getCurSkinPath();
    return folder.isEmpty() ? QString() : folder + u'/' + name;
}

// A missing, outdated, unreadable or undecodable file gives a null image, which tells
// ImageWithName() to make the image again.
QImage currentKeptImage(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.lastModified() < oldestCurrentFile())
        return {};
    // A file that no longer decodes is made again rather than answered as no image. Its bytes
    // come only from a regular file of a picture's size: what else stands at the path (a FIFO a
    // writer feeds) is neither opened nor waited on, and is replaced by the file made again.
    const QByteArray bytes = platform::KeptFile::readRegular(path, PictureDecoder::kMaxBytes);
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes, "PNG");
}

// Each pixel takes the skin colour's hue and saturation at its own lightness shifted by the
// skin colour's curve. The merge gives plain colour bytes; they are kept at or below the alpha
// so that the premultiplied pixel stays valid.
void tintPixels(QByteArray& argb, quint32 skinColor)
{
    float hue = 0, saturation = 0, lightness = 0;
    GraphicTool::rgb2HSL(skinColor, &hue, &saturation, &lightness);
    // The curve depends on the skin colour alone, so it is worked out once for all pixels.
    const float curve = GraphicTool::calPowl(lightness);
    auto* p = reinterpret_cast<uchar*>(argb.data());
    // The bound leaves out a last group of fewer than four bytes.
    for (qsizetype i = 0; i + 3 < argb.size(); i += 4) {
        const uchar a = p[i], r = p[i + 1], g = p[i + 2], b = p[i + 3];
        // Clear pixels and those whose colour bytes add up to 750, such as 250, 250, 250, become
        // fully clear; 255, 255, 255 adds up to 765 and is tinted.
        if (a == 0 || r + g + b == 750) {
            p[i] = p[i + 1] = p[i + 2] = p[i + 3] = 0;
            continue;
        }
        // Red goes into the lowest byte and alpha into the highest, and the result is read back in
        // the same order. The pixel's own alpha in p[i] stays as it was.
        const quint32 merged = GraphicTool::calMergeColor(
            quint32(r) | quint32(g) << 8 | quint32(b) << 16 | quint32(a) << 24, curve, hue, saturation, lightness);
        // With an alpha of 128 a merged red of 200 is stored as 128.
        p[i + 1] = std::min<uchar>(merged & 0xFF, a);
        p[i + 2] = std::min<uchar>((merged >> 8) & 0xFF, a);
        p[i + 3] = std::min<uchar>((merged >> 16) & 0xFF, a);
    }
}

void keepAsPng(const QImage& image, const QString& path)
{
    if (path.isEmpty())
        return;
    // The PNG is encoded in memory first, so a failed encoding leaves the file at the path
    // untouched.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        qCWarning(lcCommonView, "image %s not encoded", qPrintable(path));
        return;
    }
    platform::KeptFile::write(path, png);
}

// The bitmap must have 32 bits per pixel, because its rows are read as QRgb; both callers pass
// premultiplied ARGB32. The output has no padding between rows.
QByteArray argbBytes(const QImage& bitmap)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    // Widening before the multiplication keeps a large image from overflowing int. The loops write
    // every byte, so the array needs no clearing.
    QByteArray data(qsizetype(w) * h * 4, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(data.data());
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        for (int x = 0; x < w; ++x, out += 4) {
            out[0] = uchar(qAlpha(line[x]));
            out[1] = uchar(qRed(line[x]));
            out[2] = uchar(qGreen(line[x]));
            out[3] = uchar(qBlue(line[x]));
        }
    }
    return data;
}

} // namespace

QImage UIImageSkinManager::imageNamed(const QString& name, int colorType)
{
    const SkinInfoPtr skin = SkinManager::curSkinInfo();
    if (!skin || skin->name == SkinConfig::kDefaultSkinName)
        return SkinResources::imageNamed(name);
    // A variant made for the skin wins over tinting, whatever the colour type.
    if (!skin->skinhead.isNull()) {
        const QImage own = SkinResources::imageNamed(skin->skinhead + name);
        if (!own.isNull())
            return own;
    }
    // None and numbers outside the enum end at the plain image.
    if (colorType >= BarColor && colorType <= BarTextColor)
        return ImageWithName(name, colorOfType(*skin, colorType));
    return SkinResources::imageNamed(name);
}

QImage UIImageSkinManager::ImageWithName(const QString& name, const QString& color)
{
    // isEmpty() is also true for a null text; the second test lets that one go on to the tinting.
    if (color.isEmpty() && !color.isNull())
        return SkinResources::imageNamed(name);
    // The file is found by skin folder and name; the colour plays no part in the lookup.
    const QString path = keptFile(name);
    const QImage kept = currentKeptImage(path);
    if (!kept.isNull())
        return kept;

    const QImage plain = SkinResources::imageNamed(name);
    QByteArray argb = getImageARGBData(plain);
    // Without a bundle image there is nothing to tint, and no file is written.
    if (argb.isNull())
        return {};
    tintPixels(argb, UIColorColorEx::RGBWithString(color));
    const QImage tinted = createImageByARGBData(argb, plain.width(), plain.height());
    keepAsPng(tinted, path);
    return tinted;
}

QByteArray UIImageSkinManager::getImageARGBData(const QImage& image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return {};
    // The conversion gives the 32-bit pixels that argbBytes() reads and the premultiplied colours
    // that tintPixels() keeps within the alpha.
    return argbBytes(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QImage UIImageSkinManager::createImageByARGBData(const QByteArray& data, int width, int height)
{
    // Surplus bytes are accepted and ignored; too few would make the loop read past the end.
    if (width <= 0 || height <= 0 || data.size() < qsizetype(width) * height * 4)
        return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const auto* in = reinterpret_cast<const uchar*>(data.constData());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // qRgba() only packs the four bytes, so colours that are already premultiplied are not
        // multiplied again.
        for (int x = 0; x < width; ++x, in += 4)
            line[x] = qRgba(in[1], in[2], in[3], in[0]);
    }
    return image;
}

bool UIImageSkinManager::isRetinaView()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // The match is exact and depends on orientation: 320 x 568 points at a ratio of 2 give 640 x
    // 1136 and match, while the same screen turned sideways does not.
    const QSize pixels = screen->size() * screen->devicePixelRatio();
    return pixels == QSize(640, 1136) || pixels == QSize(640, 960) || pixels == QSize(2048, 1536);
}

QImage UIImageSkinManager::ImageWithName(const QString& name) { return SkinResources::imageNamed(name); }

QByteArray UIImageSkinManager::RequestImagePixelData(const QImage& image)
{
    if (image.isNull())
        return {};
    // The new bitmap has a ratio of 1, so an image of 100 x 100 pixels at a ratio of 2 covers only
    // its top left 50 x 50 pixels; the rest stays clear.
    QImage bitmap(image.size(), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.drawImage(QRectF(QPointF(0, 0), image.deviceIndependentSize()), image);
    painter.end();
    return argbBytes(bitmap);
}

QImage UIImageSkinManager::scaleImage(const QImage& image, qreal scale)
{
    // The factor applies to the size in points, and the result is rounded to whole numbers.
    const QSizeF size = image.deviceIndependentSize() * scale;
    return UIImageUtil::reSizeImage(image, size.toSize());
}

QImage UIImageSkinManager::reSizeImage(const QImage& image, const QSize& size)
{
    return UIImageUtil::reSizeImage(image, size);
}

QImage UIImageSkinManager::reRectImage(const QImage& image, const QRect& rect)
{
    if (rect.isEmpty())
        return {};
    QImage result(rect.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The rectangle's origin counts inside the result too: with (10, 0, 50, 20) the image is
    // scaled to 50 x 20 and starts at x 10, so its last 10 columns fall outside.
    painter.drawImage(rect, image);
    return result;
}

QImage UIImageSkinManager::addImage(const QImage& a, const QImage& b)
{
    const QSize size = b.deviceIndependentSize().toSize();
    QImage result = UIImageUtil::reSizeImage(b, size);
    // Without a usable a the result is b alone; the height test also keeps the division below from
    // dividing by zero.
    if (result.isNull() || a.isNull() || a.deviceIndependentSize().height() <= 0)
        return result;
    const QImage scaled = scaleImage(a, b.deviceIndependentSize().height() / a.deviceIndependentSize().height());
    QPainter painter(&result);
    painter.drawImage(QRect(QPoint(0, 0), size), scaled);
    return result;
}

QImage UIImageSkinManager::getSubImage(const QImage& image, const QRect& rect)
{
    // copy() would add clear pixels for what lies beyond the image. In an image 100 wide, a
    // rectangle from x 80 with a width of 50 gives 20 columns.
    return image.copy(rect.intersected(image.rect()));
}

QImage UIImageSkinManager::screenImage(const ui::View* view, const QRectF& rect)
{
    // Truncation goes towards zero, so 10.7 becomes 10 and -1.5 becomes -1; the size is passed on
    // unrounded.
    return MXCommonTools::screenImage(view,
                                      QRectF(std::trunc(rect.x()), std::trunc(rect.y()), rect.width(), rect.height()));
}

QImage UIImageSkinManager::WindowsImage(const ui::View* view, const QRectF& rect) { return screenImage(view, rect); }
