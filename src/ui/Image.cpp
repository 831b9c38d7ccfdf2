#include "ui/Image.h"

#include "platform/FileName.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>

namespace ui {

namespace {

QStringList g_folders;
QHash<QString, QImage> g_cache;

// Painting is fastest from premultiplied 32-bit pixels; converting once here keeps every later
// paint from converting (a 16-bit PNG would be converted, on worker threads, at each paint).
QImage paintable(QImage image)
{
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    return image;
}

// A PNG is read by Qt's built-in reader with the format named and guessing off: left to guess,
// the first read opens every image plugin installed (and the libraries they need) before the
// first screen can show.
QImage read(const QString& path)
{
    // A reader told the format warns about a file that is not there; most names are missing
    // from one of the folders.
    if (!QFileInfo::exists(path))
        return {};
    QImageReader reader(path);
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        reader.setFormat("png");
        reader.setAutoDetectImageFormat(false);
    }
    return reader.read();
}

QImage load(const QString& name)
{
    // Names come from the code, but keep them inside the folders all the same.
    if (!platform::FileName::staysInside(name))
        return {};
    const QString base = QFileInfo(name).suffix().isEmpty() ? name + QLatin1String(".png") : name;
    const QString stem = base.left(base.lastIndexOf(QLatin1Char('.')));
    const QString ext = base.mid(base.lastIndexOf(QLatin1Char('.')));
    for (const QString& folder : std::as_const(g_folders)) {
        const QDir dir(folder);
        QImage image = read(dir.filePath(base));
        if (!image.isNull())
            return paintable(std::move(image));
        image = read(dir.filePath(stem + QLatin1String("@2x") + ext));
        if (!image.isNull()) {
            image.setDevicePixelRatio(2.0);
            return paintable(std::move(image));
        }
    }
    return {};
}

} // namespace

QImage Image::named(const QString& name)
{
    auto it = g_cache.constFind(name);
    if (it != g_cache.constEnd())
        return *it;
    QImage image = load(name);
    // A name with no file is remembered too: screens ask for art that is drawn instead.
    g_cache.insert(name, image);
    return image;
}

qreal Image::drawScale() { return qMax(qreal(1), qGuiApp ? qGuiApp->devicePixelRatio() : qreal(1)); }

void Image::setSearchPaths(const QStringList& folders)
{
    g_folders = folders;
    g_cache.clear();
}

QStringList Image::searchPaths() { return g_folders; }

void Image::clearCache() { g_cache.clear(); }

} // namespace ui
