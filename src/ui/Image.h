#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace ui {

// Images the screens name, looked up in the image folders. A name without an extension is tried
// with ".png"; a "@2x" file stands in for a missing plain one at half its pixel size. A name that
// no folder holds gives a null image, and the caller draws its own. Main thread only.
class Image {
public:
    static QImage named(const QString& name);

    static void setSearchPaths(const QStringList& folders);
    static QStringList searchPaths();
    static void clearCache();
};

} // namespace ui
