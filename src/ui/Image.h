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
    // The scale the code draws its own pictures at: the highest device pixel ratio of the
    // screens, so a drawn picture is shown one to one. One drawn larger than the screen shows it
    // is kept beside the smaller copy each view scales it to.
    static qreal drawScale();

    static void setSearchPaths(const QStringList& folders);
    static QStringList searchPaths();
    static void clearCache();
};

} // namespace ui
